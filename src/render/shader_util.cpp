// Shader compile and link helpers.
#include "render/shader_util.h"

#include "base/log.h"

// Turns GLSL source into GL objects and reports the outcome in the log. LinkShaderProgram runs
// CompileShader for both stages, links the two shaders and hands the program to its caller, who
// then owns it. A failure at any step yields 0 and deletes the objects made up to then.
GLuint CompileShader(GLenum stage, const char* source, const char* name) {
  if (!name) name = "unnamed";
  const GLuint shader = glCreateShader(stage);
  if (!shader) {
    LOG_ERROR_F("glCreateShader failed (%s)", name);
    return 0;
  }
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == GL_TRUE) {
    LOG_INFO_F("CompileShader OK (%s)", name);
    return shader;
  }
  char info[1024];
  GLsizei length = 0;
  glGetShaderInfoLog(shader, sizeof info, &length, info);
  // A length of zero or one outside the buffer ends the text at its first byte, so the log never
  // prints uninitialised memory.
  info[length > 0 && length < static_cast<GLsizei>(sizeof info) ? length : 0] = '\0';
  LOG_ERROR_F("CompileShader FAILED (%s):\n%s", name, info);
  glDeleteShader(shader);
  return 0;
}

GLuint LinkShaderProgram(const char* vertex_source, const char* fragment_source, const char* name) {
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragment_source, name);
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertex_source, name);
  // Both stages are compiled before this test, so one run logs the errors of both.
  if (!fragment || !vertex) {
    if (fragment) glDeleteShader(fragment);
    if (vertex) glDeleteShader(vertex);
    return 0;
  }
  const GLuint program = glCreateProgram();
  if (!program) {
    LOG_ERROR_F("glCreateProgram failed");
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
  }
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  // The linked program keeps its own executable. An attached shader would merely be marked by
  // glDeleteShader and live as long as the program, hence the detach first.
  glDetachShader(program, vertex);
  glDetachShader(program, fragment);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  if (ok == GL_TRUE) {
    LOG_INFO_F("LinkShaderProgram OK");
    return program;
  }
  char info[1024];
  GLsizei length = 0;
  glGetProgramInfoLog(program, sizeof info, &length, info);
  info[length > 0 && length < static_cast<GLsizei>(sizeof info) ? length : 0] = '\0';
  LOG_ERROR_F("LinkShaderProgram FAILED:\n%s", info);
  glDeleteProgram(program);
  return 0;
}

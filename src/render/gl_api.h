// The OpenGL entry points the renderer and the platform layers call. On Linux GLEW provides
// them; on Windows opengl32 exports only OpenGL 1.1, so every later entry point is a pointer
// filled by gl_load_entry_points once a context is current.
#pragma once

#ifndef _WIN32
#include <GL/glew.h>
#else
#include <windows.h>

#include <GL/gl.h>
#include <GL/glext.h>

// The entry points beyond OpenGL 1.1: X(name, pointer type).
#define CORVANE_GL_ENTRY_POINTS(X)                               \
  X(glActiveTexture, PFNGLACTIVETEXTUREPROC)                     \
  X(glAttachShader, PFNGLATTACHSHADERPROC)                       \
  X(glBindBuffer, PFNGLBINDBUFFERPROC)                           \
  X(glBindFramebuffer, PFNGLBINDFRAMEBUFFERPROC)                 \
  X(glBindRenderbuffer, PFNGLBINDRENDERBUFFERPROC)               \
  X(glBindVertexArray, PFNGLBINDVERTEXARRAYPROC)                 \
  X(glBlendEquation, PFNGLBLENDEQUATIONPROC)                     \
  X(glBufferData, PFNGLBUFFERDATAPROC)                           \
  X(glCheckFramebufferStatus, PFNGLCHECKFRAMEBUFFERSTATUSPROC)   \
  X(glCompileShader, PFNGLCOMPILESHADERPROC)                     \
  X(glCreateProgram, PFNGLCREATEPROGRAMPROC)                     \
  X(glCreateShader, PFNGLCREATESHADERPROC)                       \
  X(glDeleteBuffers, PFNGLDELETEBUFFERSPROC)                     \
  X(glDeleteFramebuffers, PFNGLDELETEFRAMEBUFFERSPROC)           \
  X(glDeleteProgram, PFNGLDELETEPROGRAMPROC)                     \
  X(glDeleteRenderbuffers, PFNGLDELETERENDERBUFFERSPROC)         \
  X(glDeleteShader, PFNGLDELETESHADERPROC)                       \
  X(glDeleteVertexArrays, PFNGLDELETEVERTEXARRAYSPROC)           \
  X(glDetachShader, PFNGLDETACHSHADERPROC)                       \
  X(glDrawArraysInstanced, PFNGLDRAWARRAYSINSTANCEDPROC)         \
  X(glEnableVertexAttribArray, PFNGLENABLEVERTEXATTRIBARRAYPROC) \
  X(glFramebufferRenderbuffer, PFNGLFRAMEBUFFERRENDERBUFFERPROC) \
  X(glFramebufferTexture2D, PFNGLFRAMEBUFFERTEXTURE2DPROC)       \
  X(glGenBuffers, PFNGLGENBUFFERSPROC)                           \
  X(glGenFramebuffers, PFNGLGENFRAMEBUFFERSPROC)                 \
  X(glGenRenderbuffers, PFNGLGENRENDERBUFFERSPROC)               \
  X(glGenVertexArrays, PFNGLGENVERTEXARRAYSPROC)                 \
  X(glGetProgramInfoLog, PFNGLGETPROGRAMINFOLOGPROC)             \
  X(glGetProgramiv, PFNGLGETPROGRAMIVPROC)                       \
  X(glGetShaderInfoLog, PFNGLGETSHADERINFOLOGPROC)               \
  X(glGetShaderiv, PFNGLGETSHADERIVPROC)                         \
  X(glGetUniformLocation, PFNGLGETUNIFORMLOCATIONPROC)           \
  X(glLinkProgram, PFNGLLINKPROGRAMPROC)                         \
  X(glRenderbufferStorage, PFNGLRENDERBUFFERSTORAGEPROC)         \
  X(glShaderSource, PFNGLSHADERSOURCEPROC)                       \
  X(glUniform1f, PFNGLUNIFORM1FPROC)                             \
  X(glUniform1i, PFNGLUNIFORM1IPROC)                             \
  X(glUniform2f, PFNGLUNIFORM2FPROC)                             \
  X(glUniform3f, PFNGLUNIFORM3FPROC)                             \
  X(glUniformMatrix4fv, PFNGLUNIFORMMATRIX4FVPROC)               \
  X(glUseProgram, PFNGLUSEPROGRAMPROC)                           \
  X(glVertexAttribDivisor, PFNGLVERTEXATTRIBDIVISORPROC)         \
  X(glVertexAttribPointer, PFNGLVERTEXATTRIBPOINTERPROC)

// Each entry point is a pointer of ours under a prefixed name; the GL name is a macro for it.
#define CORVANE_GL_DECLARE(name, type) extern type corvane_##name;
CORVANE_GL_ENTRY_POINTS(CORVANE_GL_DECLARE)
#undef CORVANE_GL_DECLARE

#define glActiveTexture corvane_glActiveTexture
#define glAttachShader corvane_glAttachShader
#define glBindBuffer corvane_glBindBuffer
#define glBindFramebuffer corvane_glBindFramebuffer
#define glBindRenderbuffer corvane_glBindRenderbuffer
#define glBindVertexArray corvane_glBindVertexArray
#define glBlendEquation corvane_glBlendEquation
#define glBufferData corvane_glBufferData
#define glCheckFramebufferStatus corvane_glCheckFramebufferStatus
#define glCompileShader corvane_glCompileShader
#define glCreateProgram corvane_glCreateProgram
#define glCreateShader corvane_glCreateShader
#define glDeleteBuffers corvane_glDeleteBuffers
#define glDeleteFramebuffers corvane_glDeleteFramebuffers
#define glDeleteProgram corvane_glDeleteProgram
#define glDeleteRenderbuffers corvane_glDeleteRenderbuffers
#define glDeleteShader corvane_glDeleteShader
#define glDeleteVertexArrays corvane_glDeleteVertexArrays
#define glDetachShader corvane_glDetachShader
#define glDrawArraysInstanced corvane_glDrawArraysInstanced
#define glEnableVertexAttribArray corvane_glEnableVertexAttribArray
#define glFramebufferRenderbuffer corvane_glFramebufferRenderbuffer
#define glFramebufferTexture2D corvane_glFramebufferTexture2D
#define glGenBuffers corvane_glGenBuffers
#define glGenFramebuffers corvane_glGenFramebuffers
#define glGenRenderbuffers corvane_glGenRenderbuffers
#define glGenVertexArrays corvane_glGenVertexArrays
#define glGetProgramInfoLog corvane_glGetProgramInfoLog
#define glGetProgramiv corvane_glGetProgramiv
#define glGetShaderInfoLog corvane_glGetShaderInfoLog
#define glGetShaderiv corvane_glGetShaderiv
#define glGetUniformLocation corvane_glGetUniformLocation
#define glLinkProgram corvane_glLinkProgram
#define glRenderbufferStorage corvane_glRenderbufferStorage
#define glShaderSource corvane_glShaderSource
#define glUniform1f corvane_glUniform1f
#define glUniform1i corvane_glUniform1i
#define glUniform2f corvane_glUniform2f
#define glUniform3f corvane_glUniform3f
#define glUniformMatrix4fv corvane_glUniformMatrix4fv
#define glUseProgram corvane_glUseProgram
#define glVertexAttribDivisor corvane_glVertexAttribDivisor
#define glVertexAttribPointer corvane_glVertexAttribPointer

#define CORVANE_GL_COUNT(name, type) +1
inline constexpr int gl_entry_point_total = 0 CORVANE_GL_ENTRY_POINTS(CORVANE_GL_COUNT);
#undef CORVANE_GL_COUNT

// Loads every entry point above from the current context (wglGetProcAddress). Returns the
// number that could not be found; the missing ones stay null and are named in the log.
int gl_load_entry_points();
// An entry point of the current context (OpenGL or WGL extension), null when the driver has none.
void* gl_proc_address(const char* name);
#endif

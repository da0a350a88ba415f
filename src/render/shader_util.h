// Shader compile and link helpers (the GL context must be current).
#pragma once

#include "render/gl_api.h"

// Compiles one stage; logs "CompileShader OK (name)" or the info log. 0 on failure.
GLuint CompileShader(GLenum stage, const char* source, const char* name);
// Compiles the fragment then the vertex stage and links them. 0 on failure.
GLuint LinkShaderProgram(const char* vertex_source, const char* fragment_source, const char* name);

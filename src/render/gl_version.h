// The version of the current OpenGL context and the test for the 3.3 shader path.
#pragma once

extern int gl_major;
extern int gl_minor;

// Reads GL_MAJOR_VERSION / GL_MINOR_VERSION (or parses GL_VERSION, else 1.0) and logs the
// version, vendor, renderer and shading-language strings and which draw path is available.
void CheckGLVersionSupport();
// True from OpenGL 3.3 on.
bool IsModernGLPath();

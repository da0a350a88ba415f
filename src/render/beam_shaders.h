// The beam renderer's six shader sources: instanced stroke quads, join discs and shot sprites.
#pragma once

// Stroke: a quad from -uAA before the start to uAA past the end, +-(half + uAA) across.
inline constexpr const char* beam_line_vertex_source =
    "#version 330 core\n"
    "layout(location=0) in vec2  inP0;\n"
    "layout(location=1) in vec2  inP1;\n"
    "layout(location=2) in float inHalf;\n"
    "layout(location=3) in vec4  inColor;\n"
    "uniform mat4  uProj;\n"
    "uniform float uAA;\n"
    "out vec2  vLocal;\n"
    "out float vLen;\n"
    "out float vHalf;\n"
    "out vec4  vColor;\n"
    "const vec2 kQuad[4] = vec2[](vec2(0,-1), vec2(1,-1), vec2(0,1), vec2(1,1));\n"
    "void main() {\n"
    "    vec2  d   = inP1 - inP0;\n"
    "    float len = length(d);\n"
    "    vec2  dir = (len > 0.0001) ? d/len : vec2(1.0,0.0);\n"
    "    vec2  nrm = vec2(-dir.y, dir.x);\n"
    "    vec2  q   = kQuad[gl_VertexID];\n"
    "    float along = q.x * (len + 2.0*uAA) - uAA;\n"
    "    float perp  = q.y * (inHalf + uAA);\n"
    "    vec2  pos   = inP0 + dir*along + nrm*perp;\n"
    "    gl_Position = uProj * vec4(pos, 0.0, 1.0);\n"
    "    vLocal = vec2(along, perp);\n"
    "    vLen = len; vHalf = inHalf; vColor = inColor;\n"
    "}\n";

// Coverage falls linearly over uAA across the edge and each end point (one half at the point).
inline constexpr const char* beam_line_fragment_source =
    "#version 330 core\n"
    "in vec2  vLocal;\n"
    "in float vLen;\n"
    "in float vHalf;\n"
    "in vec4  vColor;\n"
    "uniform float uAA;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    float covPerp = clamp((vHalf - abs(vLocal.y))/uAA + 0.5, 0.0, 1.0);\n"
    "    float covEnd0 = clamp((vLocal.x)/uAA + 0.5, 0.0, 1.0);\n"
    "    float covEnd1 = clamp((vLen - vLocal.x)/uAA + 0.5, 0.0, 1.0);\n"
    "    float cov = covPerp * covEnd0 * covEnd1;\n"
    "    if (cov <= 0.0) discard;\n"
    "    frag = vec4(vColor.rgb, vColor.a * cov);\n"
    "}\n";

// Join: a disc of radius half x uStrength with the same ramp.
inline constexpr const char* beam_join_vertex_source =
    "#version 330 core\n"
    "layout(location=0) in vec2  inCenter;\n"
    "layout(location=1) in float inHalf;\n"
    "layout(location=2) in vec4  inColor;\n"
    "uniform mat4  uProj;\n"
    "uniform float uAA;\n"
    "uniform float uStrength;\n"
    "out vec2  vLocal;\n"
    "out float vRad;\n"
    "out vec4  vColor;\n"
    "const vec2 kQuad[4] = vec2[](vec2(-1,-1), vec2(1,-1), vec2(-1,1), vec2(1,1));\n"
    "void main() {\n"
    "    float r = inHalf * uStrength;\n"
    "    vec2 q = kQuad[gl_VertexID];\n"
    "    vec2 ext = q * (r + uAA);\n"
    "    gl_Position = uProj * vec4(inCenter + ext, 0.0, 1.0);\n"
    "    vLocal = ext; vRad = r; vColor = inColor;\n"
    "}\n";

inline constexpr const char* beam_join_fragment_source =
    "#version 330 core\n"
    "in vec2  vLocal;\n"
    "in float vRad;\n"
    "in vec4  vColor;\n"
    "uniform float uAA;\n"
    "uniform float uPremult;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    float cov = clamp((vRad - length(vLocal))/uAA + 0.5, 0.0, 1.0);\n"
    "    if (cov <= 0.0) discard;\n"
    "    if (uPremult > 0.5)\n"
    "        frag = vec4(vColor.rgb * cov, cov);\n"
    "    else\n"
    "        frag = vec4(vColor.rgb, vColor.a * cov);\n"
    "}\n";

// Shot sprite: a glowing point with a sharp core and a soft bloom.
inline constexpr const char* beam_shot_vertex_source =
    "#version 330 core\n"
    "layout(location=0) in vec2  inCenter;\n"
    "layout(location=1) in float inSize;\n"
    "layout(location=2) in vec4  inColor;\n"
    "uniform mat4 uProj;\n"
    "out vec2 vUV;\n"
    "out vec4 vColor;\n"
    "const vec2 kQuad[4] = vec2[](vec2(-1,-1), vec2(1,-1), vec2(-1,1), vec2(1,1));\n"
    "void main() {\n"
    "    vec2 q = kQuad[gl_VertexID];\n"
    "    gl_Position = uProj * vec4(inCenter + q*inSize, 0.0, 1.0);\n"
    "    vUV = q*0.5 + 0.5;\n"
    "    vColor = inColor;\n"
    "}\n";

// g falls from 1 at the centre to 0 on the circle that touches the quad's sides, and the clamp
// keeps the corners at 0. The larger exponent gives the narrower peak: halfway out g is 0.5, so
// powers of 4 and 2 with a bloom intensity of 0.5 give 0.0625 + 0.125 = 0.1875. The centre reaches
// 1 + uBloomIntensity, which may exceed 1. Both powers must be above 0, since pow(0, 0) is
// undefined in GLSL. The colour is already scaled by the profile but not by vColor.a, which
// reaches alpha only.
inline constexpr const char* beam_shot_fragment_source =
    "#version 330 core\n"
    "in vec2 vUV;\n"
    "in vec4 vColor;\n"
    "out vec4 frag;\n"
    "uniform float uCorePower;\n"
    "uniform float uBloomPower;\n"
    "uniform float uBloomIntensity;\n"
    "uniform float uOverdrive;\n"
    "void main() {\n"
    "    float d = distance(vUV, vec2(0.5));\n"
    "    float g = clamp(1.0 - d*2.0, 0.0, 1.0);\n"
    "    float profile = pow(g, uCorePower) + pow(g, uBloomPower) * uBloomIntensity;\n"
    "    float z = vColor.a;\n"
    "    frag = vec4(vColor.rgb * uOverdrive * profile, profile * z);\n"
    "}\n";

// Shader sources of the CRT look: strokes with a rounded beam profile and dwelling dots, the
// resolve of the oversampled buffer, the down-sample and blur of the bloom levels, and the
// composite onto the glass.
#pragma once

// Strokes as in the classic look, but a dot (a stroke of no length) is a disc of its own that
// the dot-gain brightens: the beam dwells there.
inline constexpr const char* crt_line_vertex_source =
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
    "    float reach = (len > 0.0001) ? uAA : inHalf + uAA;\n"
    "    float along = q.x * (len + 2.0*reach) - reach;\n"
    "    float perp  = q.y * (inHalf + uAA);\n"
    "    vec2  pos   = inP0 + dir*along + nrm*perp;\n"
    "    gl_Position = uProj * vec4(pos, 0.0, 1.0);\n"
    "    vLocal = vec2(along, perp);\n"
    "    vLen = len; vHalf = inHalf; vColor = inColor;\n"
    "}\n";

// Across the stroke the light is strongest on the beam's axis and falls to 60 % at its edge.
inline constexpr const char* crt_line_fragment_source =
    "#version 330 core\n"
    "in vec2  vLocal;\n"
    "in float vLen;\n"
    "in float vHalf;\n"
    "in vec4  vColor;\n"
    "uniform float uAA;\n"
    "uniform float uDotGain;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    float cov;\n"
    "    float r;\n"
    "    float gain = 1.0;\n"
    "    if (vLen > 0.0001) {\n"
    "        float covPerp = clamp((vHalf - abs(vLocal.y))/uAA + 0.5, 0.0, 1.0);\n"
    "        float covEnd0 = clamp((vLocal.x)/uAA + 0.5, 0.0, 1.0);\n"
    "        float covEnd1 = clamp((vLen - vLocal.x)/uAA + 0.5, 0.0, 1.0);\n"
    "        cov = covPerp * covEnd0 * covEnd1;\n"
    "        r = abs(vLocal.y);\n"
    "    } else {\n"
    "        r = length(vLocal);\n"
    "        cov = clamp((vHalf - r)/uAA + 0.5, 0.0, 1.0);\n"
    "        gain = uDotGain;\n"
    "    }\n"
    "    if (cov <= 0.0) discard;\n"
    "    float t = clamp(r / max(vHalf, 0.0001), 0.0, 1.0);\n"
    "    float profile = 1.0 - 0.4 * t * t;\n"
    "    frag = vec4(vColor.rgb * gain * profile, vColor.a * cov);\n"
    "}\n";

// Joins as in the classic look (the same vertex stage), with the beam profile.
inline constexpr const char* crt_join_fragment_source =
    "#version 330 core\n"
    "in vec2  vLocal;\n"
    "in float vRad;\n"
    "in vec4  vColor;\n"
    "uniform float uAA;\n"
    "uniform float uPremult;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    float r = length(vLocal);\n"
    "    float cov = clamp((vRad - r)/uAA + 0.5, 0.0, 1.0);\n"
    "    if (cov <= 0.0) discard;\n"
    "    float t = clamp(r / max(vRad, 0.0001), 0.0, 1.0);\n"
    "    vec3 c = vColor.rgb * (1.0 - 0.4 * t * t);\n"
    "    if (uPremult > 0.5)\n"
    "        frag = vec4(c * cov, cov);\n"
    "    else\n"
    "        frag = vec4(c, vColor.a * cov);\n"
    "}\n";

// One triangle over the whole target; vUV runs 0..1 across it.
inline constexpr const char* crt_screen_vertex_source =
    "#version 330 core\n"
    "out vec2 vUV;\n"
    "void main() {\n"
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n"
    "    vUV = p;\n"
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";

// The mean of uFactor x uFactor texels of the oversampled buffer per output pixel.
inline constexpr const char* crt_resolve_fragment_source =
    "#version 330 core\n"
    "uniform sampler2D uSource;\n"
    "uniform int uFactor;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    ivec2 base = ivec2(gl_FragCoord.xy) * uFactor;\n"
    "    vec3 sum = vec3(0.0);\n"
    "    for (int y = 0; y < uFactor; ++y)\n"
    "        for (int x = 0; x < uFactor; ++x)\n"
    "            sum += texelFetch(uSource, base + ivec2(x, y), 0).rgb;\n"
    "    frag = vec4(sum / float(uFactor * uFactor), 1.0);\n"
    "}\n";

// Half size: one bilinear tap between four source texels.
inline constexpr const char* crt_down_fragment_source =
    "#version 330 core\n"
    "in vec2 vUV;\n"
    "uniform sampler2D uSource;\n"
    "out vec4 frag;\n"
    "void main() { frag = vec4(texture(uSource, vUV).rgb, 1.0); }\n";

// One direction of a Gaussian blur of sigma uSigma texels (uStep is one texel along it). Texels
// are taken in pairs, each pair with one bilinear tap between them at its weighted centre.
inline constexpr const char* crt_blur_fragment_source =
    "#version 330 core\n"
    "in vec2 vUV;\n"
    "uniform sampler2D uSource;\n"
    "uniform vec2 uStep;\n"
    "uniform float uSigma;\n"
    "out vec4 frag;\n"
    "void main() {\n"
    "    int reach = int(ceil(3.0 * uSigma));\n"
    "    float k = -0.5 / (uSigma * uSigma);\n"
    "    vec3 sum = texture(uSource, vUV).rgb;\n"
    "    float total = 1.0;\n"
    "    for (int i = 1; i <= reach; i += 2) {\n"
    "        float w0 = exp(k * float(i * i));\n"
    "        float w1 = (i + 1 <= reach) ? exp(k * float((i + 1) * (i + 1))) : 0.0;\n"
    "        float w = w0 + w1;\n"
    "        vec2 at = uStep * ((float(i) * w0 + float(i + 1) * w1) / w);\n"
    "        sum += w * (texture(uSource, vUV + at).rgb + texture(uSource, vUV - at).rgb);\n"
    "        total += 2.0 * w;\n"
    "    }\n"
    "    frag = vec4(sum / total, 1.0);\n"
    "}\n";

// The picture and its bloom levels on the glass: optional barrel curvature, light past full
// whitening with the overdrive, a soft shoulder instead of a hard clip, and the glass's faint
// tint where the tube is.
inline constexpr const char* crt_composite_fragment_source =
    "#version 330 core\n"
    "in vec2 vUV;\n"
    "uniform sampler2D uScene;\n"
    "uniform sampler2D uLevel0;\n"
    "uniform sampler2D uLevel1;\n"
    "uniform sampler2D uLevel2;\n"
    "uniform sampler2D uLevel3;\n"
    "uniform float uWeight[4];\n"
    "uniform float uOverdrive;\n"
    "uniform float uCurvature;\n"
    "uniform vec2 uPixels;\n"
    "uniform vec3 uTint;\n"
    "out vec4 frag;\n"
    "vec3 shoulder(vec3 c) {\n"
    "    const float knee = 0.8;\n"
    "    vec3 over = max(c - knee, 0.0);\n"
    "    return min(c, vec3(knee)) + (1.0 - knee) * (1.0 - exp(-over / (1.0 - knee)));\n"
    "}\n"
    "void main() {\n"
    "    vec2 p = vUV * 2.0 - 1.0;\n"
    "    vec2 q = p * (1.0 + uCurvature * p.yx * p.yx);\n"
    "    vec2 uv = q * 0.5 + 0.5;\n"
    "    vec2 edge = (1.0 - abs(q)) * uPixels * 0.5;\n"
    "    float inside = clamp(min(edge.x, edge.y) + 0.5, 0.0, 1.0);\n"
    "    if (inside <= 0.0) { frag = vec4(0.0, 0.0, 0.0, 1.0); return; }\n"
    "    vec3 c = texture(uScene, uv).rgb;\n"
    "    c += uWeight[0] * texture(uLevel0, uv).rgb + uWeight[1] * texture(uLevel1, uv).rgb\n"
    "       + uWeight[2] * texture(uLevel2, uv).rgb + uWeight[3] * texture(uLevel3, uv).rgb;\n"
    "    float excess = max(max(c.r, max(c.g, c.b)) - 1.0, 0.0);\n"
    "    c += vec3(excess * 0.5 * uOverdrive);\n"
    "    float vignette = 1.0 - 2.0 * uCurvature * dot(p, p);\n"
    "    c = shoulder(c) * vignette + uTint;\n"
    "    frag = vec4(c * inside, 1.0);\n"
    "}\n";

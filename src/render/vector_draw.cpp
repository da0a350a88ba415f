// Beam renderer: CPU batches, join building and the instanced draw.
#include "render/vector_draw.h"

#include "render/gl_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/log.h"
#include "render/beam_shaders.h"
#include "render/gl_version.h"
#include "render/shader_util.h"

namespace {

// Collects strokes and their end points on the CPU, then draws them as instanced quads with
// additive light. beam_add_line stores a stroke and a key for its ends, beam_build_joins merges
// equal keys into one disc per corner, and beam_flush uploads and draws the lines, joins and shots
// in that order. Everything shares the one g_beam record. beam_init must succeed before a flush
// draws, and since a flush leaves the batches filled, beam_reset has to run before the next
// picture is collected.
struct beam_gl {
  GLuint line_program = 0, join_program = 0, shot_program = 0;
  GLint line_proj = -1, line_aa = -1;
  GLint join_proj = -1, join_aa = -1, join_strength = -1, join_premult = -1;
  GLint shot_proj = -1;
  GLuint vao[3] = {0, 0, 0};  // lines, joins, shots
  GLuint vbo[3] = {0, 0, 0};
};

struct beam_renderer {
  beam_batches batches;
  beam_gl gl;
  bool ready = false;
  bool additive = true;
  float line_width = 2.0f;
  float smoothing = 1.5f;
  int gain = 0;
  float corner_strength = 1.0f;
  float fire_point_size = 10.0f;
  const beam_stroke_programs* strokes = nullptr;  // another look's programs, or null
};

// The renderer on the process's one GL context (a process-wide service).
beam_renderer g_beam;

// Makes room for n elements by doubling from 256, so a 257th element leads to 512. Since realloc
// moves raw bytes, T must be trivially copyable. When it fails the old block and its contents stay
// valid, and the caller drops just the new element.
template <class T>
bool grow(beam_batch<T>& b, int n) {
  if (b.capacity >= n) return true;
  int capacity = b.capacity < 256 ? 256 : b.capacity * 2;
  while (capacity < n) capacity *= 2;
  void* p = std::realloc(b.items, static_cast<size_t>(capacity) * sizeof(T));
  if (!p) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "grow", "vector_draw out of memory growing a batch to %d elements",
             capacity);
    return false;
  }
  b.items = static_cast<T*>(p);
  b.capacity = capacity;
  return true;
}

template <class T>
void release(beam_batch<T>& b) {
  std::free(b.items);
  b = beam_batch<T>{};
}

// v x 10 + 0.5 in single precision, truncated toward zero.
int64_t quantise(float v) { return static_cast<int64_t>(v * 10.0f + 0.5f); }

// Ends that round to the same tenth of a unit share a key: x of 12.26 and 12.34 both give 123. The
// mask on y keeps the sign bits of a negative value out of the half that holds x.
uint64_t point_key(float x, float y) {
  return (static_cast<uint64_t>(quantise(x)) << 32) ^ (static_cast<uint64_t>(quantise(y)) & 0xFFFFFFFFu);
}

// When memory runs out the key is dropped: the stroke is still drawn, but its end adds nothing to
// a join.
void add_key(uint64_t key, float x, float y, float half, uint32_t colour) {
  beam_batch<join_key_record>& keys = g_beam.batches.keys;
  if (!grow(keys, keys.count + 1)) return;
  keys.items[keys.count++] = {key, x, y, half, colour};
}

// Brightness measure for choosing between colours; the top byte, alpha, is left out.
int largest_channel(uint32_t c) { return std::max({c & 0xFFu, (c >> 8) & 0xFFu, (c >> 16) & 0xFFu}); }

// Skips zero names and clears what it deletes, so it also serves a setup that stopped halfway and
// may run twice.
void delete_gl_objects() {
  beam_gl& gl = g_beam.gl;
  for (int i = 0; i < 3; ++i) {
    if (gl.vao[i]) glDeleteVertexArrays(1, &gl.vao[i]);
    if (gl.vbo[i]) glDeleteBuffers(1, &gl.vbo[i]);
    gl.vao[i] = gl.vbo[i] = 0;
  }
  for (GLuint* p : {&gl.line_program, &gl.join_program, &gl.shot_program}) {
    if (*p) glDeleteProgram(*p);
    *p = 0;
  }
  gl.line_proj = gl.line_aa = gl.join_proj = gl.join_aa = gl.join_strength = gl.join_premult = gl.shot_proj = -1;
}

// Records the attribute in the bound VAO, reading from the buffer bound to GL_ARRAY_BUFFER, so
// both must be bound first. The divisor of 1 advances it per instance, not per vertex.
void float_attribute(GLuint location, GLint size, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(location);
  glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, 1);
}

void colour_attribute(GLuint location, GLsizei stride, size_t offset) {
  glEnableVertexAttribArray(location);
  // GL_TRUE scales the bytes 0..255 to 0..1 for the shader.
  glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<const void*>(offset));
  glVertexAttribDivisor(location, 1);
}

// On success the VAO and buffer stay bound and beam_init unbinds them; on failure a name already
// generated stays in gl for delete_gl_objects.
bool make_instanced_vao(int which, const char* label) {
  beam_gl& gl = g_beam.gl;
  glGenVertexArrays(1, &gl.vao[which]);
  glGenBuffers(1, &gl.vbo[which]);
  if (!gl.vao[which] || !gl.vbo[which]) {
    plat_log(LOG_ERROR, __FILE__, __LINE__, "make_instanced_vao", "vector_draw could not allocate a VAO/VBO for %s",
             label);
    return false;
  }
  glBindVertexArray(gl.vao[which]);
  glBindBuffer(GL_ARRAY_BUFFER, gl.vbo[which]);
  // Offsets and strides must match the instance structs byte for byte. A line is two points, half
  // width and colour: 8 + 8 + 4 + 4 = 24 bytes. Joins and shots are point, size and colour: 8 + 4
  // + 4 = 16.
  if (which == 0) {
    float_attribute(0, 2, 24, 0);
    float_attribute(1, 2, 24, 8);
    float_attribute(2, 1, 24, 16);
    colour_attribute(3, 24, 20);
  } else {
    float_attribute(0, 2, 16, 0);
    float_attribute(1, 1, 16, 8);
    colour_attribute(2, 16, 12);
  }
  return true;
}

template <class T>
void draw_instances(int which, const beam_batch<T>& b) {
  glBindBuffer(GL_ARRAY_BUFFER, g_beam.gl.vbo[which]);
  // Each draw replaces the whole buffer store, so the driver need not wait for an earlier draw
  // that still reads the old one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.count) * static_cast<GLsizeiptr>(sizeof(T)), b.items,
               GL_STREAM_DRAW);
  glBindVertexArray(g_beam.gl.vao[which]);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, b.count);
}

void take_settings(const beam_settings& s) {
  g_beam.line_width = s.line_width;
  g_beam.gain = s.gain;
  g_beam.smoothing = s.smoothing;
  g_beam.corner_strength = s.corner_strength;
  g_beam.fire_point_size = s.fire_point_size;
}

}  // namespace

int beam_init(const beam_settings& settings) {
  take_settings(settings);
  // A repeated call just takes over the new settings and keeps the GL objects.
  if (g_beam.ready) return 1;
  // CheckGLVersionSupport must have run before, or the version reads 0.0 and setup is refused.
  if (!IsModernGLPath() || !glGenVertexArrays || !glCreateShader || !glVertexAttribDivisor) {
    LOG_ERROR_F("vector_draw needs the OpenGL 3.3 path; vectors will not be drawn");
    return 0;
  }
  beam_gl& gl = g_beam.gl;
  gl.line_program = LinkShaderProgram(beam_line_vertex_source, beam_line_fragment_source, "beam_line");
  // Each link is tried only if the one before it succeeded, so a nonzero shot_program below proves
  // all three.
  gl.join_program =
      gl.line_program ? LinkShaderProgram(beam_join_vertex_source, beam_join_fragment_source, "beam_join") : 0;
  gl.shot_program =
      gl.join_program ? LinkShaderProgram(beam_shot_vertex_source, beam_shot_fragment_source, "beam_shot") : 0;
  if (!gl.shot_program) {
    delete_gl_objects();
    return 0;
  }
  gl.line_proj = glGetUniformLocation(gl.line_program, "uProj");
  gl.line_aa = glGetUniformLocation(gl.line_program, "uAA");
  gl.join_proj = glGetUniformLocation(gl.join_program, "uProj");
  gl.join_aa = glGetUniformLocation(gl.join_program, "uAA");
  gl.join_strength = glGetUniformLocation(gl.join_program, "uStrength");
  gl.join_premult = glGetUniformLocation(gl.join_program, "uPremult");
  gl.shot_proj = glGetUniformLocation(gl.shot_program, "uProj");
  if (gl.line_proj < 0 || gl.line_aa < 0 || gl.join_proj < 0 || gl.join_aa < 0 || gl.join_strength < 0 ||
      gl.join_premult < 0 || gl.shot_proj < 0) {
    LOG_ERROR_F("vector_draw shader is missing a required uniform");
    delete_gl_objects();
    return 0;
  }
  // A program keeps its uniform values, so these are set once here; beam_flush sets just the
  // projection for shots. glUniform1f acts on the program in use.
  glUseProgram(gl.shot_program);
  glUniform1f(glGetUniformLocation(gl.shot_program, "uCorePower"), 6.0f);
  glUniform1f(glGetUniformLocation(gl.shot_program, "uBloomPower"), 2.5f);
  glUniform1f(glGetUniformLocation(gl.shot_program, "uBloomIntensity"), 0.3f);
  glUniform1f(glGetUniformLocation(gl.shot_program, "uOverdrive"), 1.5f);
  glUseProgram(0);

  const char* labels[3] = {"lines", "joins", "shots"};
  for (int i = 0; i < 3; ++i) {
    if (!make_instanced_vao(i, labels[i])) {
      glBindVertexArray(0);
      glBindBuffer(GL_ARRAY_BUFFER, 0);
      delete_gl_objects();
      return 0;
    }
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (glGetError() != GL_NO_ERROR) {
    LOG_ERROR_F("vector_draw setup raised a GL error; vectors will not be drawn");
    delete_gl_objects();
    return 0;
  }
  g_beam.ready = true;
  LOG_INFO_F("vector_draw ready (linewidth %.2f, smoothing %.2f, gain %d)", g_beam.line_width, g_beam.smoothing,
             g_beam.gain);
  return 1;
}

// Masks each channel, then adds the gain and clamps. With mask 0xF0 and gain 16, colour 0x804020
// has channels 32, 64 and 128, which become 48, 80 and 144, stored as 0xFF905030. Black is
// rejected before the gain, which would otherwise make it visible.
void beam_add_line(float x0, float y0, float x1, float y1, uint8_t mask, uint32_t colour, float half) {
  if ((colour & 0xFFFFFFu) == 0) return;
  int c[3];
  for (int i = 0; i < 3; ++i) c[i] = std::clamp(g_beam.gain + static_cast<int>((colour >> (8 * i)) & mask), 0, 255);
  if (c[0] == 0 && c[1] == 0 && c[2] == 0) return;
  const uint32_t stored =
      0xFF000000u | static_cast<uint32_t>(c[2]) << 16 | static_cast<uint32_t>(c[1]) << 8 | static_cast<uint32_t>(c[0]);
  beam_batch<line_instance>& lines = g_beam.batches.lines;
  if (!grow(lines, lines.count + 1)) return;
  lines.items[lines.count++] = {x0, y0, x1, y1, half, stored};
  const uint64_t k0 = point_key(x0, y0);
  const uint64_t k1 = point_key(x1, y1);
  add_key(k0, x0, y0, half, stored);
  // A dot has both ends on one key. Adding it twice would make it look like two strokes meeting,
  // and its disc would be scaled by the corner strength.
  if (k1 != k0) add_key(k1, x1, y1, half, stored);
}

// The width is read now, so a later beam_set_line_width does not alter strokes already stored.
void beam_add_line_default(float x0, float y0, float x1, float y1, uint8_t mask, uint32_t colour) {
  beam_add_line(x0, y0, x1, y1, mask, colour, g_beam.line_width * 0.5f);
}

// Only the counts go to zero; the memory is kept for the next picture.
void beam_reset() {
  g_beam.batches.lines.count = 0;
  g_beam.batches.keys.count = 0;
  g_beam.batches.joins.count = 0;
  g_beam.batches.shots.count = 0;
}

// Sorts the keys so that equal ones lie side by side, then turns each run into one disc with the
// widest half width and the brightest colour found in it. Starting again from zero joins lets it
// run repeatedly on the same keys.
void beam_build_joins() {
  beam_batch<join_key_record>& keys = g_beam.batches.keys;
  beam_batch<join_instance>& joins = g_beam.batches.joins;
  joins.count = 0;
  if (keys.count == 0) return;
  std::sort(keys.items, keys.items + keys.count, [](const join_key_record& a, const join_key_record& b) {
    return static_cast<int64_t>(a.key) < static_cast<int64_t>(b.key);
  });
  for (int i = 0; i < keys.count;) {
    const join_key_record& first = keys.items[i];
    float half = first.half;
    uint32_t colour = first.colour;
    int j = i + 1;
    for (; j < keys.count && keys.items[j].key == first.key; ++j) {
      half = std::max(half, keys.items[j].half);
      if (largest_channel(keys.items[j].colour) > largest_channel(colour)) colour = keys.items[j].colour;
    }
    // A lone end gets a cap of the stroke's own half width; the corner strength applies where ends
    // meet. Halves of 1.0 and 1.5 at strength 0.8 give a radius of 1.2.
    const float radius = half * (j - i == 1 ? 1.0f : g_beam.corner_strength);
    if (radius > 0.01f && grow(joins, joins.count + 1)) joins.items[joins.count++] = {first.x, first.y, radius, colour};
    i = j;
  }
}

// Needs the GL context current. It does not restore the state it found: blending stays enabled,
// with the ordinary alpha function set at the end.
void beam_flush(const float* projection) {
  if (!g_beam.ready || !projection) return;
  // Joins are derived from the keys, so they must be built before the test for an empty picture.
  beam_build_joins();
  const beam_batches& b = g_beam.batches;
  if (b.lines.count == 0 && b.joins.count == 0 && b.shots.count == 0) return;
  const beam_gl& gl = g_beam.gl;
  beam_stroke_programs own;
  own.line = gl.line_program;
  own.join = gl.join_program;
  own.line_proj = gl.line_proj;
  own.line_aa = gl.line_aa;
  own.join_proj = gl.join_proj;
  own.join_aa = gl.join_aa;
  own.join_strength = gl.join_strength;
  own.join_premult = gl.join_premult;
  // Another look replaces the line and join programs; shots keep their own.
  const beam_stroke_programs& p = g_beam.strokes ? *g_beam.strokes : own;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  if (b.lines.count > 0) {
    glUseProgram(p.line);
    glUniformMatrix4fv(p.line_proj, 1, GL_FALSE, projection);
    glUniform1f(p.line_aa, g_beam.smoothing);
    draw_instances(0, b.lines);
  }
  if (b.joins.count > 0) {
    glUseProgram(p.join);
    glUniformMatrix4fv(p.join_proj, 1, GL_FALSE, projection);
    glUniform1f(p.join_aa, g_beam.smoothing);
    // GL ignores a uniform location of -1, so a join program without this uniform can still be
    // used.
    glUniform1f(p.join_strength, 1.0f);
    glUniform1f(p.join_premult, 1.0f);
    // The maximum keeps a join from adding light to the strokes beneath it: 0.6 over 0.6 stays 0.6
    // instead of 1.2. GL_MAX ignores the blend factors, so the shader must multiply the coverage
    // in itself, which uPremult requests.
    glBlendEquation(GL_MAX);
    draw_instances(1, b.joins);
    // The shots below need addition again, as does later drawing that expects the default
    // equation.
    glBlendEquation(GL_FUNC_ADD);
  }
  if (b.shots.count > 0) {
    glUseProgram(gl.shot_program);
    glUniformMatrix4fv(gl.shot_proj, 1, GL_FALSE, projection);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    draw_instances(2, b.shots);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glUseProgram(0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Off is never requested; the draw always blends additively.
void beam_set_additive(bool on) { g_beam.additive = on; }
void beam_set_line_width(float width) { g_beam.line_width = width; }
// Read at the flush, so it affects strokes already stored too.
void beam_set_smoothing(float width) { g_beam.smoothing = width; }
// Keeps the pointer, not a copy: the struct must outlive its use here. Null returns to the
// built-in programs.
void beam_use_stroke_programs(const beam_stroke_programs* programs) { g_beam.strokes = programs; }

// The GL context must still be current if setup succeeded. The settings survive, and beam_init can
// build everything anew.
void beam_shutdown() {
  if (g_beam.ready || g_beam.gl.line_program) delete_gl_objects();
  release(g_beam.batches.lines);
  release(g_beam.batches.keys);
  release(g_beam.batches.joins);
  release(g_beam.batches.shots);
  g_beam.ready = false;
  g_beam.strokes = nullptr;
}

// Fills 16 floats in column order, as glUniformMatrix4fv expects without transposing. With l = 0
// and r = 800, m[0] is 0.0025 and m[12] is -1, so x = 800 lands on 1. A span of zero gives the
// identity instead of a division by zero.
void beam_ortho(float* m, float l, float r, float b, float t, float n, float f) {
  for (int i = 0; i < 16; ++i) m[i] = 0.0f;
  if (r - l == 0.0f || t - b == 0.0f || f - n == 0.0f) {
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return;
  }
  m[0] = 2.0f / (r - l);
  m[5] = 2.0f / (t - b);
  m[10] = -2.0f / (f - n);
  m[12] = -(r + l) / (r - l);
  m[13] = -(t + b) / (t - b);
  m[14] = -(f + n) / (f - n);
  m[15] = 1.0f;
}

// A view of the live batches: a later add may move the items, so pointers into them must not be
// kept.
const beam_batches& beam_state() { return g_beam.batches; }
bool beam_ready() { return g_beam.ready; }
float beam_line_width() { return g_beam.line_width; }
float beam_smoothing() { return g_beam.smoothing; }
int beam_gain() { return g_beam.gain; }
float beam_corner_strength() { return g_beam.corner_strength; }

/*
 * Compiles a vertex and a fragment shader, links them into one program and looks up its uniforms.
 * Build must succeed before Uniform is called, and all of it, including the destructor, needs a
 * current GL context.
 */
#include "render/GlProgram.h"

#include <epoxy/gl.h>

#include <vector>

#include "render/Shaders.h"

namespace isle::render {

namespace {
GLuint Compile(GLenum type, const char* src, std::string* error) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint len = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
    // The log length can be 0; one zeroed char still gives a valid empty string.
    std::vector<char> log(std::max(len, 1));
    glGetShaderInfoLog(s, len, nullptr, log.data());
    if (error)
      *error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

bool ContextIsGles() { return !epoxy_is_desktop_gl(); }

GlProgram::~GlProgram() {
  if (id_) glDeleteProgram(id_);
}

bool GlProgram::Build(const char* vertex, const char* fragment, std::string* error) {
  const bool gles = ContextIsGles();
  const std::string vsText = gles ? shaders::ForGles(vertex) : vertex;
  const std::string fsText = gles ? shaders::ForGles(fragment) : fragment;
  GLuint vs = Compile(GL_VERTEX_SHADER, vsText.c_str(), error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fsText.c_str(), error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // The linked program no longer needs the shader objects. While attached they are only marked for
  // deletion and go with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    if (error) *error = std::string("link: ") + log;
    glDeleteProgram(id_);
    // Keeps the destructor from deleting the program again.
    id_ = 0;
    return false;
  }
  return true;
}

int GlProgram::Uniform(const char* name) const {
  auto it = uniforms_.find(name);
  if (it != uniforms_.end()) return it->second;
  int loc = glGetUniformLocation(id_, name);
  // A location of -1 is cached too, so an absent uniform is queried once.
  uniforms_.emplace(name, loc);
  return loc;
}

}  // namespace isle::render

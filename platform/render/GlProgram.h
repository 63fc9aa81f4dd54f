#pragma once
// A linked GLSL program with its uniform locations cached by name. Only for
// platform .cpp files that already include the GL loader.
#include <string>
#include <unordered_map>

namespace isle::render {

// True when the current context is OpenGL ES.
bool ContextIsGles();

class GlProgram {
 public:
  GlProgram() = default;
  ~GlProgram();
  GlProgram(const GlProgram&) = delete;
  GlProgram& operator=(const GlProgram&) = delete;

  // Compiles and links; false with the driver's message on failure. On an OpenGL ES
  // context the sources are turned into their ES form first (shaders::ForGles).
  bool Build(const char* vertex, const char* fragment, std::string* error);
  unsigned id() const { return id_; }
  // -1 when the program has no such (active) uniform.
  int Uniform(const char* name) const;

 private:
  unsigned id_ = 0;
  mutable std::unordered_map<std::string, int> uniforms_;
};

}  // namespace isle::render

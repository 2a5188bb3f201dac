#pragma once
// A check of a whole content folder, for tools and tests: every scene of the build list (and the
// scenes outside its order), every template and every data asset is read the way a load reads it,
// without running anything.

#include <string>
#include <vector>

namespace engine {

// What is wrong in the current runtime's assets folder, one line each: files that fail to load,
// then the content warnings (see ContentWarnings). Empty when everything is clean.
[[nodiscard]] std::vector<std::string> checkContent();

}  // namespace engine

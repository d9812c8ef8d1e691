/*
 * Creates the folder with mkdtemp and deletes it on destruction.
 */
#include "TempDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace updraft::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "updraft-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so `pattern` then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    folder = pattern;
}

TempDir::~TempDir() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace updraft::test

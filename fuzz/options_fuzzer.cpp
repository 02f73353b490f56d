// The command line: the input's NUL-separated pieces are the arguments after the program name.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> pieces{"tumblet"};
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            pieces.push_back(current);
            current.clear();
        } else {
            current.push_back(static_cast<char>(data[i]));
        }
    }
    if (size > 0) pieces.push_back(current);
    std::vector<const char*> argv;
    for (const std::string& p : pieces) argv.push_back(p.c_str());
    argv.push_back(nullptr);

    app::Options options;
    options.saveDir = "untouched";
    std::string error;
    bool ok = app::ParseOptions(static_cast<int>(pieces.size()), argv.data(), options, error);
    // What the rest of main relies on after a successful parse, and a reason for every refusal.
    if (ok) {
        if (!error.empty()) abort();
        if (options.headless && options.script.empty() && !options.help && !options.version)
            abort();
        if (options.scene != "home" && options.scene != "run") abort();
    } else {
        if (error.empty()) abort();
        if (options.saveDir != "untouched") abort();  // a refused line leaves the options alone
    }
    return 0;
}

#pragma once

#include "platform/io/FileSystem.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace updraft::test {

// Sets an environment variable for the life of the object and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name(name) {
        if (const char* old = std::getenv(name)) previous = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (previous)
            ::setenv(name, previous->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// A shell script named `program` in `folder` that records each call's arguments and exits
// with `exitStatus`; with the folder first on PATH it stands in for the desktop's program.
class StubProgram {
public:
    StubProgram(const std::filesystem::path& folder, const std::string& program, int exitStatus = 0)
        : record(folder / (program + ".calls")) {
        std::filesystem::path script = folder / program;
        std::ofstream out(script);
        // One line a call, the arguments separated by the unit separator (0x1f), written in one
        // append so that calls running at the same time never interleave their lines.
        out << "#!/bin/sh\n"
            << "line=''\n"
            << "for a in \"$@\"; do line=\"$line$(printf '%s\\037' \"$a\")\"; done\n"
            << "printf '%s\\n' \"$line\" >> '" << record.string() << "'\n"
            << "exit " << exitStatus << "\n";
        out.close();
        ::chmod(script.c_str(), 0755);
    }

    // Every call so far, each the list of its arguments.
    std::vector<std::vector<std::string>> calls() const {
        std::vector<std::vector<std::string>> found;
        std::istringstream lines(readWholeFile(record).value_or(""));
        for (std::string line; std::getline(lines, line);) {
            std::vector<std::string> args;
            std::string arg;
            for (char c : line) {
                if (c == '\037') {
                    args.push_back(arg);
                    arg.clear();
                } else {
                    arg += c;
                }
            }
            found.push_back(args);
        }
        return found;
    }

private:
    std::filesystem::path record;
};

} // namespace updraft::test

#pragma once
// Sets LC_TIME for one test and puts the previous setting back afterwards.
// A locale that the machine lacks fails the test: the install script
// generates every locale that the tests use.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace snmpcfg {

class LocaleScope {
public:
    explicit LocaleScope(const std::string& name) : previous_(std::setlocale(LC_TIME, nullptr)) {
        const bool available = std::setlocale(LC_TIME, name.c_str()) != nullptr;
        EXPECT_TRUE(available) << "locale " << name << " is missing; run scripts/install-deps.sh";
    }
    ~LocaleScope() { std::setlocale(LC_TIME, previous_.c_str()); }

    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    std::string previous_;
};

}  // namespace snmpcfg

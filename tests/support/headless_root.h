// A test fixture on the headless host that makes folders and files under the
// headless root by their native (UTF-8) names, beside the host calls under test.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "host/sys/backend.h"
#include "host/sys/headless.h"

namespace testsupport {

class HeadlessRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        root_ = host::sys::headless::Root();
    }
    std::string Native(const std::string& rel) { return root_ + "/" + rel; }
    void MakeNativeDir(const std::string& rel) { ASSERT_EQ(0, mkdir(Native(rel).c_str(), 0777)); }
    void WriteNative(const std::string& rel, const std::string& bytes) {
        FILE* f = std::fopen(Native(rel).c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    std::string root_;
};

}  // namespace testsupport

#pragma once

#include "skia/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** A test with a current core-profile context. Without one the test fails:
    a GL test that could not draw has shown nothing (run the `gui` tests
    under Xvfb). A subclass's SetUp calls this one first and returns when
    `gl` is null. */
class GLFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        gl = GLTestContext::Create (error);
        ASSERT_NE (gl, nullptr) << "no OpenGL context: " << error;
    }

    std::unique_ptr<GLTestContext> gl;
};

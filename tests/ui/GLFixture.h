#pragma once

#include "skia/GLTestContext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/** A test with a current core-profile context; skipped when none can be made. */
class GLFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        gl = GLTestContext::Create (error);
        if (gl == nullptr)
            GTEST_SKIP() << "no OpenGL context: " << error;
    }

    std::unique_ptr<GLTestContext> gl;
};

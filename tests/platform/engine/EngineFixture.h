// The fixture of the engine tests: a loaded engine and a scratch folder for bases and files.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/engine/CallbackProbe.h"
#include "tests/platform/engine/EngineLibrary.h"
#include "tests/platform/engine/TestFiles.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(m_engine.Module(), nullptr) << EngineDllPath();
        ResetContextFreeCalls();
    }

    // A bases folder holding the shared test bases, the engine initialised with it.
    void InitialiseWithTestBases() {
        m_strBases = m_scratch.MakeFolder("Bases");
        m_scratch.Write("Bases\\test.znb", ReadTextFile(TestBasesPath()));
        ASSERT_EQ(m_engine.Initialise(m_strBases), S_OK);
    }

    CEngineLibrary m_engine;
    CScratchFolder m_scratch;
    std::string m_strBases;
};

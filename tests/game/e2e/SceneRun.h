#pragma once
// A run of a scene test build (program/ScenePictureTest.cpp, of either
// program) in a user folder of its own: the settings and the script are
// written, the program runs the script to its end, and the test reads what it
// logged and the back buffers it saved.

#include "tests/app/e2e/E2ESupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace e2e
{
const NamedProgram kScenePrograms[] = {
    {"Marrowby_TOSK", MARROWBY_TOSK_SCENE_TEST_PATH},
    {"Marrowby", MARROWBY_SCENE_TEST_PATH},
};

struct Point
{
    float x = 0.0f;
    float y = 0.0f;
};

class SceneRun
{
protected:
    std::string Saved(const std::string& name) const { return (std::filesystem::path(mHome.Path()) / name).string(); }
    // The step that saves the next frame as name in the test's folder.
    std::string Shoot(const std::string& name) const { return "shot " + Saved(name); }
    std::string Log() const { return ReadWhole(mProduct / "Logs" / "Log.txt"); }

    // Runs program over the steps, then "quit", with the [Video] lines given
    // and the engine's clock stepping a frameRate-th of a second a frame;
    // fails unless it ends cleanly within limit.
    void RunScript(const char* program, const std::string& video, const std::vector<std::string>& steps,
             int frameRate = 30, std::chrono::seconds limit = kRunLimit)
    {
        std::filesystem::create_directories(mProduct / "Config");
        std::ofstream(mProduct / "Config" / "Config.ini", std::ios::binary)
            << "DoLogging: true\r\nFixedEngineFPS: " << frameRate
            << "\r\n[Video]\r\nVSync: false\r\nDelayPresentation: true\r\n" << video;
        std::ofstream script(Saved("script.txt"), std::ios::binary);
        for (const std::string& step : steps)
            script << step << "\n";
        script << "quit\n";
        script.close();
        const pid_t pid = Spawn(program, ChildEnvironment(mHome.Path(), {"VELK_TEST_SCRIPT=" + Saved("script.txt")}));
        ASSERT_GT(pid, 0);
        int status = 0;
        if (WaitForExit(pid, limit, status) != 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            FAIL() << "the program did not end:\n" << Log();
        }
        ASSERT_TRUE(WIFEXITED(status)) << Log();
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
    }

    Picture Shot(const std::string& name) const
    {
        Picture picture;
        EXPECT_TRUE(ReadPicture(Saved(name), picture)) << name << "\n" << Log();
        return picture;
    }

    // Where the program said the nth subject of that name lay on the screen.
    Point Place(const char* subject, int nth = 0) const
    {
        const std::string log = Log();
        const std::string tag = std::string("Scene test: ") + subject + " at ";
        size_t at = log.find(tag);
        for (int i = 0; i < nth && at != std::string::npos; ++i)
            at = log.find(tag, at + 1);
        Point point;
        EXPECT_NE(at, std::string::npos) << tag << "\n" << log;
        if (at != std::string::npos)
            sscanf(log.c_str() + at + tag.size(), "%f %f", &point.x, &point.y);
        return point;
    }

    TempFolder mHome;
    std::filesystem::path mProduct = std::filesystem::path(mHome.Path()) / "My Games" / "Quendle";
};
} // namespace e2e

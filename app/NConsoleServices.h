#pragma once
// The developer console as the application framework drives it. Main thread only.

class NConsoleServices
{
public:
    virtual bool IsOpen() = 0;
    virtual void Toggle() = 0;
    virtual void Draw() = 0;
    virtual void Init() = 0;
    virtual void LoadMemory(const char* path) = 0;
    virtual void SaveMemory(const char* path) = 0;
    virtual void RegisterCommands() = 0;
    virtual void RunCommandLine(const char* commandLine, int pass) = 0;

protected:
    ~NConsoleServices() = default;
};

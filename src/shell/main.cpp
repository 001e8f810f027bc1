#include "platform/application.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    const std::string commandLine = plat::CommandLineText(argc, argv);
    plat::StartApplication(argc, argv);
    return WinMain(commandLine);
}

// Process entry. The resident application grows here as its subsystems land.
#include "app/core/logger.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    velqa::log_info("velqa 已启动", "Startup");
    return app.exec();
}

#include "core/mdiMain.h"
#include "core/modMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillwright"));
    QApplication::setApplicationVersion(QStringLiteral("1.4.7"));

    modMain::BuildConnectionStrings();
    mdiMain main;
    main.show();
    return app.exec();
}

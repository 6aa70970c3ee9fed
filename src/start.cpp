#include "start.h"

#include "api/base.h"
#include "api/http.h"
#include "branding.h"

#include <QApplication>

namespace start {

int main(int argc, char *argv[])
{
    HttpClient::global_init();
    register_model_metatypes();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(QString::fromLatin1(APP_NAME));

    return QApplication::exec();
}

} // namespace start

/*
 * Ties the process and a per-user registry key to the same application ID. Registration saves the
 * icon as a file first, then stores the display name and the icon's absolute path under a key
 * ending in that ID. A step that fails ends the registration quietly, so no key is written without
 * an icon file.
 */
#include "win_identity.h"

#include "branding.h"
#include "core/store_file.h"
#include "core/win32_shell.h"

#include <QDir>
#include <QIcon>
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QString>

#include <string>

namespace win_identity {

namespace {

constexpr int ICON_SIZE = 48;

std::wstring app_user_model_id()
{
    return QString::fromLatin1(APP_USER_MODEL_ID).toStdWString();
}

} // namespace

void set_explicit_app_user_model_id()
{
    if (win32_shell::is_windows())
        win32_shell::set_process_app_user_model_id(app_user_model_id());
}

QString save_icon_file(const QIcon &icon, const QString &folder)
{
    if (!QDir().mkpath(folder))
        return {};
    // A pixmap is never larger than the size asked for and is not enlarged.
    const QPixmap pixmap = icon.pixmap(QSize(ICON_SIZE, ICON_SIZE));
    if (pixmap.isNull())
        return {};

    const QString path = QDir(folder).absoluteFilePath(QStringLiteral("app_icon.ico"));
    QSaveFile file(path);
    // Keeps open from falling back to writing over the old icon directly when no temporary file
    // can be created in the folder.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&file, QByteArrayLiteral("ico"));
    if (!writer.write(pixmap.toImage())) {
        // Discards the temporary file, so an older icon stays as it was.
        file.cancelWriting();
        return {};
    }
    if (!file.commit())
        return {};
    return path;
}

void register_toast_identity(const QIcon &icon)
{
    if (!win32_shell::is_windows())
        return;

    const QString icon_path = save_icon_file(icon, store_folder());
    if (icon_path.isEmpty())
        return;

    const std::wstring key = L"SOFTWARE\\Classes\\AppUserModelId\\" + app_user_model_id();
    if (!win32_shell::write_user_string(key, L"DisplayName",
                                        QString::fromLatin1(APP_NAME).toStdWString()))
        return;
    // The result is not checked: if this write fails, the display name stays registered without
    // the new icon path.
    win32_shell::write_user_string(key, L"IconUri",
                                   QDir::toNativeSeparators(icon_path).toStdWString());
}

} // namespace win_identity

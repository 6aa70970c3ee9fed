#pragma once

// The process's Windows shell identity: its AppUserModelID, and the display
// name and icon registered for that ID under the current user, so that tray
// balloons and taskbar entries show the product rather than the raw ID.
// On other systems both steps do nothing. Failures are silent.

class QIcon;
class QString;

namespace win_identity {

// Sets APP_USER_MODEL_ID on the process. Must run before any window exists.
void set_explicit_app_user_model_id();

// Writes the icon as app_icon.ico in the profile folder (store_folder()) and
// registers DisplayName and IconUri for the ID. Needs the Qt application
// object (for the pixmap).
void register_toast_identity(const QIcon &icon);

// Internal, exposed for tests: creates the folder with its parents and
// saves the icon's 48 x 48 pixmap there as app_icon.ico, replacing an older
// file. Returns the file's full path, or an empty text on failure.
QString save_icon_file(const QIcon &icon, const QString &folder);

} // namespace win_identity

# The two libraries of many files, the core and the widgets, parse the same
# Qt, standard and JSON headers in nearly every file: each precompiles them
# once for all its files. (A test or a tool is one file, where a header of
# its own would cost what it saves.)
target_precompile_headers(corvane_core PRIVATE
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject>
    <QString> <QStringList>
    <algorithm> <array> <functional> <mutex> <optional> <string> <string_view> <utility> <vector>
    <nlohmann/json.hpp>)
target_precompile_headers(corvane_ui PRIVATE
    <QColor> <QCoreApplication> <QElapsedTimer> <QEvent> <QHBoxLayout> <QHash> <QIcon> <QImage>
    <QLabel> <QList> <QObject> <QPainter> <QPixmap> <QPointer> <QPropertyAnimation> <QPushButton>
    <QScrollArea> <QScrollBar> <QString> <QStringList> <QStyle> <QTimer> <QVBoxLayout> <QWidget>
    <algorithm> <cmath> <functional> <memory> <optional> <utility> <vector>
    <nlohmann/json.hpp>)

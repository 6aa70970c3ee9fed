#pragma once

#include <QLabel>
#include <QString>

// A one-line label of plain text that gives way when its row is short of
// room: it may be as narrow as "…", then shows its text cut with "…" at the
// right, and the whole text in its tooltip. Its preferred width is still the
// whole text. The tooltip follows the label's size and font.
class ElidedLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedLabel)

public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    // The text does not fit: it shows cut.
    bool is_elided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QRect text_area() const;
    void update_tooltip();
};

// The text, or when it is longer than max_chars characters its start with
// "…", max_chars characters in all. The cut goes back to the last blank
// when one lies in the second half of the kept part, so a word is not
// broken off after a letter or two.
QString elide_to_chars(const QString &text, int max_chars);

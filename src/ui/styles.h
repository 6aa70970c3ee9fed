#pragma once

#include <QString>
#include <QStringList>

class QApplication;
class QColor;
class QWidget;

// The two application-wide style sheets: dark (the default) and light. Both
// select on the widgets' object names and boolean dynamic properties.
extern const QString APP_STYLESHEET;
extern const QString LIGHT_STYLESHEET;

// "light" selects LIGHT_STYLESHEET; every other name, empty or damaged ones
// included, selects APP_STYLESHEET.
const QString &stylesheet_for_theme(const QString &theme);

// Replaces the application's style sheet by the theme's and remembers the
// theme that is now shown ("light" or "dark").
void apply_theme(QApplication &app, const QString &theme);
// The theme last applied, "dark" before the first apply_theme().
QString get_theme();

// Unpolishes and polishes the widget, so that the style sheet takes in a
// changed dynamic property or rule of its own at once, and repaints it.
void repolish(QWidget *widget);

// A tooltip that shows the text as it is. Qt reads a tooltip as rich text
// when it looks like markup (and would load the images it names), so text
// from outside goes into a paragraph of ours, escaped.
QString plain_tooltip(const QString &text);

// The colour that widgets styled by these rules paint where they lie on one
// another, the bottom one first: each rule's background, as the theme of the
// application's style sheet sets it, over the colour below. A selector names
// one selector of a rule as the sheets write it (for example "QScrollArea"
// or "QFrame#MatchCard[live=\"true\"]"); a rule without a background adds
// nothing. Invalid when the application shows neither sheet, or when the
// colour is not opaque: what lies under the bottom widget would show
// through.
QColor sheet_backdrop(const QStringList &selectors);

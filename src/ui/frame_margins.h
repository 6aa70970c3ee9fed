#pragma once

#include <QMargins>

class QFrame;

// Sets a frame's (a label's) contents margins and keeps them. Qt works a
// frame's contents margins out again from its frame rectangle whenever it
// restyles it, and a frame still smaller than its margins then (one polished
// before its first layout, as a label added to a shown list is) comes out
// with none. Calling it again replaces the margins kept.
void keep_contents_margins(QFrame *frame, const QMargins &margins);

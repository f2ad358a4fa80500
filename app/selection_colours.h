// The selected row of a list or table in the same colours whether or not the
// view has the focus. Some styles (Windows' own, as Wine draws it) give an
// unfocused view's selection white text on light grey, which cannot be read:
// the firmware chosen for an update must stay visible after a click elsewhere.
#pragma once

class QWidget;

namespace kt9 {

void KeepSelectionVisible(QWidget& view);

}  // namespace kt9

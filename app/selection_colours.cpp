#include "app/selection_colours.h"

#include <QPalette>
#include <QWidget>

namespace kt9 {

void KeepSelectionVisible(QWidget& view) {
  QPalette colours = view.palette();
  for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
  }
  view.setPalette(colours);
}

}  // namespace kt9

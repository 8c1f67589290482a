#pragma once
// Whether a control's text fits inside it as it is drawn now, measured with
// its font: the dialog tests' check against clipped texts.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <QWidget>

#include <string>

// Why the text of a static, button, check box or radio button does not fit
// inside its control as drawn now; empty when it does. Multi-line statics wrap.
inline std::string WhyNotFitting(QWidget* w) {
  if (!w || !w->isVisible()) return "";
  const QFontMetrics fm = w->fontMetrics();
  QRect room;
  QSize need;
  QString text;
  if (auto* l = qobject_cast<QLabel*>(w)) {
    text = l->text();
    room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    need = l->wordWrap()
               ? fm.boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, text).size()
               : fm.size(0, text);
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    text = b->text();
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = text;
    const QStyle::SubElement part = qobject_cast<QPushButton*>(b)    ? QStyle::SE_PushButtonContents
                                    : qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonContents
                                                                     : QStyle::SE_CheckBoxContents;
    room = b->style()->subElementRect(part, &opt, b);
    need = fm.size(Qt::TextShowMnemonic, text);
  } else {
    return "";
  }
  if (text.isEmpty() || (need.width() <= room.width() && need.height() <= room.height())) return "";
  return "\"" + text.toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
         std::to_string(need.height()) + ", has " + std::to_string(room.width()) + "x" +
         std::to_string(room.height());
}

namespace textfit {

// Pixels of dark ink (text drawn dark on a light ground) in image.
inline int InkPixels(const QImage& image) {
  int ink = 0;
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < rgb.height(); ++y)
    for (int x = 0; x < rgb.width(); ++x) ink += qGray(rgb.pixel(x, y)) < 128;
  return ink;
}

}  // namespace textfit

// Why a list row's cell does not show every glyph of its text as drawn now
// (an underscore or a descender under the grid line or cut by the row);
// empty when it does. The cell's ink is compared with the same text drawn
// on a page of its own with the list's font. The row must not be selected.
inline std::string WhyCellNotWhole(QTreeWidget* list, int row, int column) {
  QTreeWidgetItem* item = list ? list->topLevelItem(row) : nullptr;
  if (!item) return "no row " + std::to_string(row);
  const QString text = item->text(column);
  const QRect cell = list->visualItemRect(item).intersected(list->viewport()->rect());
  QRect at = list->visualRect(list->model()->index(row, column));
  at = at.intersected(cell);
  const QImage shown = list->viewport()->grab(at).toImage();
  QImage page(list->fontMetrics().horizontalAdvance(text) + 20, list->fontMetrics().height() * 3,
              QImage::Format_RGB32);
  page.fill(Qt::white);
  {
    QPainter p(&page);
    p.setFont(list->font());
    p.setPen(Qt::black);
    p.drawText(QPoint(10, list->fontMetrics().height() + list->fontMetrics().ascent()), text);
  }
  const int inCell = textfit::InkPixels(shown), whole = textfit::InkPixels(page);
  // Rounding of the glyphs' edges may differ by a pixel or two.
  if (inCell + 2 >= whole) return "";
  return "\"" + text.toStdString() + "\" shows " + std::to_string(inCell) + " of its " + std::to_string(whole) +
         " ink pixels in a cell of " + std::to_string(at.width()) + "x" + std::to_string(at.height());
}

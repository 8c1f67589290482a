#pragma once
// Whether a control's text fits inside it as it is drawn now, measured with
// its font: the dialog tests' check against clipped texts.
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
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

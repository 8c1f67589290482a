#include "platform/MessageBoxWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "platform/WindowPlacement.h"

namespace {

struct ButtonKind {
  QDialogButtonBox::StandardButton button;
  int id;
};

std::vector<ButtonKind> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QDialogButtonBox::Ok, IDOK}, {QDialogButtonBox::Cancel, IDCANCEL}};
    case MB_YESNOCANCEL:
      return {{QDialogButtonBox::Yes, IDYES}, {QDialogButtonBox::No, IDNO}, {QDialogButtonBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QDialogButtonBox::Yes, IDYES}, {QDialogButtonBox::No, IDNO}};
    default: return {{QDialogButtonBox::Ok, IDOK}};
  }
}

QStyle::StandardPixmap IconOf(UINT type) {
  switch (type & 0xF0) {
    case MB_ICONERROR: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONWARNING: return QStyle::SP_MessageBoxWarning;
    case MB_ICONINFORMATION: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
  }
}

}  // namespace

MessageBoxWindow::MessageBoxWindow(const std::string& text, const std::string& caption, UINT type,
                                   QWidget* parent)
    : QDialog(parent) {
  // A caption and a close box only, as the system's boxes have.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QString::fromStdString(caption));
  setModal(true);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  layout->addLayout(top, 1);
  const QStyle::StandardPixmap icon = IconOf(type);
  if (icon != QStyle::SP_CustomBase) {
    auto* label = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    label->setPixmap(style()->standardIcon(icon, nullptr, this).pixmap(side, side));
    label->setAlignment(Qt::AlignTop);
    top->addWidget(label, 0, Qt::AlignTop);
    icon_ = label;
  }
  // The text reads like a label but can be selected and copied, and scrolls
  // when the box would not fit on the screen.
  text_ = new QTextEdit(this);
  text_->setReadOnly(true);
  text_->setAcceptRichText(false);
  text_->setPlainText(QString::fromStdString(text));
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  text_->setFrameShape(QFrame::NoFrame);
  text_->setLineWrapMode(QTextEdit::WidgetWidth);
  text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  text_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text_->setFocusPolicy(Qt::ClickFocus);
  QPalette palette = text_->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Window));
  text_->setPalette(palette);
  top->addWidget(text_, 1);

  auto* box = new QDialogButtonBox(this);
  box->setCenterButtons(true);
  const std::vector<ButtonKind> kinds = ButtonsOf(type);
  for (const ButtonKind& k : kinds) {
    QPushButton* b = box->addButton(k.button);
    buttons_.push_back({b, k.id});
    const int id = k.id;
    connect(b, &QPushButton::clicked, this, [this, id] {
      answer_ = id;
      done(id);
    });
  }
  // The first button is the default; Escape and the close box answer with
  // the last, except in a Yes/No box, which must be answered.
  if (auto* first = qobject_cast<QPushButton*>(buttons_.front().first)) {
    first->setDefault(true);
    first->setFocus();
  }
  escapeAnswer_ = (type & MB_TYPEMASK) == MB_YESNO ? 0 : kinds.back().id;
  answer_ = escapeAnswer_ ? escapeAnswer_ : IDNO;
  layout->addWidget(box);
  buttonRow_ = box;
}

void MessageBoxWindow::Place(const QWidget* owner) {
  const QWidget* on = owner ? owner->window() : nullptr;
  Fit(UsableScreenOf(on ? on : parentWidget()));
  owner_ = owner;
  CentreOnOwner(this, owner);
}

// Centred again once shown, now that its frame is known.
void MessageBoxWindow::showEvent(QShowEvent* e) {
  if (!e->spontaneous() && !shownBefore_) {
    shownBefore_ = true;
    CentreOnOwner(this, owner_);
  }
  QDialog::showEvent(e);
}

void MessageBoxWindow::Fit(const QRect& screen) {
  layout()->activate();
  const QSize frame = FrameAllowance(this);
  const QMargins margins = layout()->contentsMargins();
  const int spacing = std::max(0, layout()->spacing());
  const int iconWidth = icon_ ? icon_->sizeHint().width() + spacing : 0;
  const int iconHeight = icon_ ? icon_->sizeHint().height() : 0;
  const QSize buttons = buttonRow_->sizeHint();
  const int barWidth = text_->verticalScrollBar()->sizeHint().width();
  const int maxWidth = std::max(1, screen.width() - frame.width());
  const int maxHeight = std::max(1, screen.height() - frame.height());
  const int chromeWidth = margins.left() + margins.right() + iconWidth;

  // As wide as the longest line, up to two thirds of the screen; wider when
  // the caption needs it (with room for the caption's buttons).
  // Measured on a document of its own: the field lays its own out lazily.
  QTextDocument measure;
  measure.setDefaultFont(text_->font());
  measure.setDefaultTextOption(text_->document()->defaultTextOption());
  measure.setDocumentMargin(text_->document()->documentMargin());
  measure.setPlainText(text_->toPlainText());
  QTextDocument* doc = &measure;
  doc->setTextWidth(-1);
  const int natural = int(std::ceil(doc->size().width())) + 2;
  const int textLimit = std::max(fontMetrics().averageCharWidth() * 40, maxWidth * 2 / 3 - chromeWidth);
  int width = chromeWidth + std::min(natural, textLimit);
  width = std::max(width, buttons.width() + margins.left() + margins.right());
  // Window managers draw captions in bold, beside an icon and a close box.
  QFont captionFont = font();
  captionFont.setBold(true);
  const int captionExtras = 5 * style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
  width = std::max(width, QFontMetrics(captionFont).horizontalAdvance(windowTitle()) + captionExtras);
  width = std::max(width, fontMetrics().averageCharWidth() * 30);
  width = std::min(width, maxWidth);

  const int textWidth = std::max(1, width - chromeWidth);
  doc->setTextWidth(textWidth);
  int textHeight = int(std::ceil(doc->size().height())) + 2;
  const int fixedHeight = margins.top() + margins.bottom() + spacing + buttons.height();
  int height = fixedHeight + std::max(textHeight, iconHeight);
  if (height > maxHeight) {
    // The text scrolls; the box widens by the scroll bar where the screen
    // allows, else the bar takes its width from the text.
    height = maxHeight;
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    width = std::min(width + barWidth, maxWidth);
  } else {
    text_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  setFixedSize(width, height);
}

void MessageBoxWindow::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    reject();
    return;
  }
  QDialog::keyPressEvent(e);
}

void MessageBoxWindow::closeEvent(QCloseEvent* e) {
  e->ignore();
  reject();
}

void MessageBoxWindow::reject() {
  if (!escapeAnswer_) return;
  answer_ = escapeAnswer_;
  done(escapeAnswer_);
}

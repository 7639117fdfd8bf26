#pragma once

#include <QPlainTextEdit>

namespace korvel {

// A memo that takes at most a given number of characters: whatever is typed or pasted
// beyond the limit is dropped at the place it went in, so the text around stays as it was.
class LimitedMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit LimitedMemo(int maxCharacters, QWidget* parent = nullptr);

    int maxCharacters() const { return max_; }
    QString text() const { return toPlainText(); }
    // One line, as high as one: Enter is left to the form (which saves), and line breaks
    // pasted in become blanks.
    void setSingleLine(bool on);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

  private:
    void dropOverflow();

    int max_;
    bool singleLine_ = false;
};

}  // namespace korvel

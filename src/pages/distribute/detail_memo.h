#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <functional>

namespace korvel {

// mReprDocEnter: a detail memo that receives the focus makes Russian the
// active input language, for whoever copies or annotates the Cyrillic texts.
void mReprDocEnter();

// What mReprDocEnter calls to switch (activateKeyboardLayout unless a test
// puts its own in); returns the one it replaces.
using LayoutSwitch = std::function<void(const QString& layoutId)>;
LayoutSwitch setLayoutSwitch(LayoutSwitch layoutSwitch);

// A read-only, borderless detail memo on the info-tip colour (mPersDoc,
// mPersAddr, mReprDoc and the execution page's mOrg… memos). Entering it
// runs mReprDocEnter; with whiteWhenFocused it turns white while focused.
class DetailMemo : public QPlainTextEdit {
    Q_OBJECT
  public:
    explicit DetailMemo(QWidget* parent = nullptr, bool whiteWhenFocused = true);

    void setLines(const QStringList& lines);
    // The lines it shows at its width, a wrapped line counting as several;
    // 0 when empty.
    int shownLineCount() const;

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    void paintBase(bool focused);

    bool whiteWhenFocused_;
};

}  // namespace korvel

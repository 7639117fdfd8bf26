#pragma once

#include "data/days.h"
#include "pages/orgipra/required_fields.h"

#include <QFrame>
#include <QString>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace korvel {

class DateEdit;
class LimitedMemo;
class OrgIpraPage;
class Shell;
struct TEventDetail;

// pEvnt, the event editor of the execution page: what was done for one event of the case,
// when, by whom and with what result. It opens over an event grid (the page's
// sgEvents1SelectCell) and saves, closes and sends, accepts, rejects or deletes the event;
// every way out ends in bEvCancClick, which refills the grid and the case list.
class EventEditor : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kNoteLength = 64;
    static constexpr int kDesignedWidth = 640;

    EventEditor(OrgIpraPage& page, Shell& shell);
    ~EventEditor() override;

    // Fills the editor for a stored event (id above 0) or a new one (0) of the programme,
    // the subtype the grid shows (0 for the whole type) and the type.
    void OpenEventEditor(int eventId, int prgId, int subtypeId, int type);
    // The state text the grid showed for the event (empty for a new one) decides what the
    // signed-in level may do; the subtype choice of the page (-1 for none) decides the
    // refill when the editor closes.
    // Also gives the save and close buttons the level's captions and enables the editor
    // only when the level may change an event in that state.
    void setOpenedAs(const QString& stateText, int subtypeChoice);
    bool isEditable() const;
    bool isOpen() const { return !isHidden(); }
    // The size the editor asks for when it opens (the page bounds it).
    QSize wantedSize() const;

    void SetEditorEnabled(bool on);
    bool CheckRequiredFields() const;
    // What the required fields show now.
    RequiredTexts requiredTexts() const;
    // The full name of a result, empty when there is no such row.
    QString ShowResultName(int resultId) const;

    void chbEvManClick();
    void chbExManClick();
    void chbResVarClick();
    void cbEvResChange();
    void cbEvResClick();
    void dtEvExDateChange();
    void bEvSaveClick();
    void bEvEndClick();
    void bEvDelClick();
    void bEvCancClick();
    void spbEvNameClick();
    // The keyboard goes to the first field that may be changed (else to «Отменить»), so
    // that typing, Enter and Esc work as soon as the editor opens.
    void focusFirstField();

    // The event being edited: a copy of the stored record, or a new one.
    const TEventDetail* currentEvent() const { return CurrentEvent.get(); }

    QLabel* lEvntDesc;
    QComboBox* cbEvName;
    // Under the name while the dictionary offers none for the subgroup: why, and who can
    // add names.
    QLabel* lEvNameHint;
    QCheckBox* chbEvMan;
    QToolButton* spbEvName;
    DateEdit* dtEvExDate;
    QComboBox* cbEvExecut;
    QCheckBox* chbExMan;
    QComboBox* cbEvRes;
    QCheckBox* chbResVar;
    QPlainTextEdit* mEvRes;
    LimitedMemo* mEvNote;
    QLabel* lEvReturn;  // the latest return with its reason; hidden when there was none
    QPushButton* bEvCanc;
    QPushButton* bEvSave;
    QPushButton* bEvEnd;
    QPushButton* bEvDel;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildControls();
    void connectHandlers();
    // Ticks or unticks a mode box and runs its handler, as a click would.
    void setMode(QCheckBox* box, bool ticked);
    // The stored fields of an opened event, into the controls.
    void showStoredEvent();
    // The controls, into CurrentEvent (the save's copy step).
    void copyPanelIntoEvent();
    // The handlers that write refuse when the signed-in level may not change this event.
    bool mayWrite();
    // The reviewer's «Отклонить»: asks for the reason and returns the event with it; false
    // when nothing was written and the editor stays open (cancelled, or no reason given).
    bool returnWithReason();
    void resetPanel();
    // The save with the question that names what it does.
    void saveAsking(const QString& question);
    void showNameHint();

    OrgIpraPage& page_;
    QWidget* body_ = nullptr;
    // Owned by the editor for a new event and for a stored one alike: the grid's refill
    // replaces the case's records, and the editor must not hold one of them.
    std::unique_ptr<TEventDetail> CurrentEvent;
    QString openedState_;  // the first three characters of the grid's state column
    int subtypeChoice_ = -1;
    bool settingDate_ = false;
};

}  // namespace korvel

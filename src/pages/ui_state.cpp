/*
 * Stores interface settings per login in an INI file and uses them to bring splitter positions
 * back. Each read or write puts the current login into the key, and with no login it does nothing.
 * The splitter helper saves when a handle is moved but reads only when the splitter first shows,
 * so setUser() has to be called before that for a saved position to be found.
 */
#include "pages/ui_state.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <memory>

namespace korvel::UiState {

namespace {

QString& login() {
    static QString l;
    return l;
}

QSettings& settings() {
    static std::unique_ptr<QSettings> s;
    static QString path;
    // The path is compared on each call, so a change of the environment variable takes effect.
    // Replacing the object destroys the old QSettings, which writes out its pending changes.
    if (!s || path != filePath()) {
        path = filePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        s = std::make_unique<QSettings>(path, QSettings::IniFormat);
    }
    return *s;
}

// The login is stored as the hex of its UTF-8 bytes: for the login a/b, the key folders/xml
// becomes users/612f62/folders/xml.
QString keyOf(const QString& key) {
    // A login may hold characters QSettings reads as separators.
    return u"users/"_qs + QString::fromLatin1(login().toUtf8().toHex()) + u'/' + key;
}

}  // namespace

void setUser(const QString& l) {
    login() = l;
}

QString user() {
    return login();
}

QString filePath() {
    const QString configured = qEnvironmentVariable("KORVEL_UI_STATE");
    if (!configured.isEmpty())
        return configured;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           u"/korvel/ui-state.ini"_qs;
}

QVariant value(const QString& key) {
    // An invalid QVariant converts to an empty string or byte array, so callers fall back to their
    // defaults.
    if (login().isEmpty())
        return {};
    return settings().value(keyOf(key));
}

void setValue(const QString& key, const QVariant& v) {
    if (login().isEmpty())
        return;
    settings().setValue(keyOf(key), v);
}

void sync() {
    if (!login().isEmpty())
        settings().sync();
}

}  // namespace korvel::UiState

namespace korvel {

namespace {

// Restores the splitter when it first shows (the pages are built before anyone signs in)
// and keeps every move the user makes.
class SplitterMemory : public QObject {
  public:
    // The splitter owns this object. Only panes already present are watched, so they must be added
    // beforehand.
    SplitterMemory(QSplitter* splitter, const QString& key, const QList<int>& shares)
        : QObject(splitter), splitter_(splitter), key_(u"splitters/"_qs + key), shares_(shares) {
        splitter->installEventFilter(this);
        for (int i = 0; i < splitter->count(); ++i)
            splitter->widget(i)->installEventFilter(this);
        // splitterMoved comes from moving a handle, not from setSizes(), so the default shares are
        // not saved as the user's choice.
        connect(splitter, &QSplitter::splitterMoved, this,
                [this] { UiState::setValue(key_, splitter_->saveState()); });
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A pane shown only later (the event types once a case is open) would get no room.
        if (watched != splitter_ && event->type() == QEvent::Show && restored_) {
            // Giving this pane room goes through share(), which resets the sizes of the other
            // panes too.
            const int pane = splitter_->indexOf(static_cast<QWidget*>(watched));
            if (pane >= 0 && splitter_->sizes().value(pane) == 0)
                share();
        }
        if (watched == splitter_ && event->type() == QEvent::Show && !restored_) {
            // Later shows, such as a return to the tab, leave the sizes alone.
            restored_ = true;
            const QByteArray saved = UiState::value(key_).toByteArray();
            if (saved.isEmpty() || !splitter_->restoreState(saved))
                share();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void share() {
        const bool across = splitter_->orientation() == Qt::Horizontal;
        const int room = across ? splitter_->width() : splitter_->height();
        int total = 0;
        for (int s : shares_)
            total += s;
        // Prevents a division by zero, and skips a splitter that has no size yet.
        if (total <= 0 || room <= 0)
            return;
        QList<int> sizes;
        // With shares {2, 1} and a room of 900 the panes get 600 and 300. What rounding or the
        // handles change, setSizes() evens out.
        for (int i = 0; i < shares_.size(); ++i)
            sizes << room * shares_[i] / total;
        splitter_->setSizes(sizes);
    }

    QSplitter* splitter_;
    QString key_;
    QList<int> shares_;
    bool restored_ = false;
};

}  // namespace

void rememberSplitter(QSplitter* splitter, const QString& key, const QList<int>& shares) {
    // The stretch factors make later changes of the window's size follow the same shares.
    for (int i = 0; i < shares.size(); ++i)
        splitter->setStretchFactor(i, shares[i]);
    new SplitterMemory(splitter, key, shares);
}

}  // namespace korvel

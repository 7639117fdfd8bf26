#include "app/help_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace korvel {

const QList<HelpDialog::Chapter>& HelpDialog::chapters() {
    static const QList<Chapter> list{
        {u"Начало работы"_qs, u":/user-guide/start.md"_qs},
        {u"Организация-исполнитель (уровень 0)"_qs, u":/user-guide/executor.md"_qs},
        {u"Распределитель (уровень 5)"_qs, u":/user-guide/distributor.md"_qs},
        {u"Проверяющий (уровень 8)"_qs, u":/user-guide/reviewer.md"_qs},
        {u"Полный доступ (уровень 10)"_qs, u":/user-guide/admin.md"_qs},
    };
    return list;
}

int HelpDialog::chapterOfLevel(int level) {
    switch (level) {
        case 0:
            return 1;
        case 5:
            return 2;
        case 8:
            return 3;
        case 10:
            return 4;
        default:
            return 0;
    }
}

HelpDialog::HelpDialog(int level, QWidget* parent) : QDialog(parent) {
    setObjectName(u"fHelp"_qs);
    setWindowTitle(u"Справка"_qs);
    lbHelpChapters = new QListWidget(this);
    lbHelpChapters->setObjectName(u"lbHelpChapters"_qs);
    for (const Chapter& c : chapters())
        lbHelpChapters->addItem(c.title);
    mHelp = new QTextBrowser(this);
    mHelp->setObjectName(u"mHelp"_qs);
    mHelp->setOpenExternalLinks(true);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->addWidget(lbHelpChapters);
    split->addWidget(mHelp);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(split, 1);
    column->addWidget(buttons);
    connect(lbHelpChapters, &QListWidget::currentRowChanged, this,
            [this](int row) { showChapter(row); });
    lbHelpChapters->setCurrentRow(chapterOfLevel(level));
    // A fraction of the window it opens over, never more than the screen.
    if (parent)
        resize((parent->window()->size() * 3) / 4);
    else
        resize(900, 600);
}

void HelpDialog::showChapter(int chapter) {
    if (chapter < 0 || chapter >= chapters().size())
        return;
    QFile f(chapters()[chapter].resource);
    if (!f.open(QIODevice::ReadOnly)) {
        mHelp->setPlainText(u"Раздел справки не найден: "_qs + chapters()[chapter].title);
        return;
    }
    mHelp->setMarkdown(QString::fromUtf8(f.readAll()));
}

}  // namespace korvel

#include "Commands.h"
#include "CsvTable.h"
#include "FormWindow.h"
#include "Plugin.h"

#include <pelquora/MainUI.h>
#include <pelquora/UpdateClassWidget.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

// The header of a CSV file: the columns the chooser offers.
QStringList columnsOf(const QString &path, QString *error)
{
    int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    GlobalParameters context;
    CsvSource source(fd, path, &context, -1);
    QStringList columns;
    if (source.open({}, QString(), 'A'))
        columns = source.columns();
    else
        *error = source.error();
    ::close(fd);
    return columns;
}

bool save(ActionItem &action, const QString &file, QString *error)
{
    XmlOutStream out;
    action.saveXML(out, QString::fromLatin1(action.getTypeName()));
    // Written, the element would not read back: the file keeps the settings it has.
    if (!out.unwritableSettings().isEmpty()) {
        *error = QStringLiteral("a character that XML cannot hold is in %1")
                     .arg(out.unwritableSettings().join(QStringLiteral(", ")));
        return false;
    }
    QSaveFile saveFile(file);
    if (!saveFile.open(QIODevice::WriteOnly) || saveFile.write(out.toQString().toUtf8()) < 0 ||
        !saveFile.commit()) {
        *error = QStringLiteral("%1: %2").arg(file, saveFile.errorString());
        return false;
    }
    return true;
}

} // namespace

int editAction(const Plugin &plugin, const QString &file, const QString &input, int userMode)
{
    QString error;
    XMLNode node;
    ActionItem *prototype = loadAction(plugin, file, &node, &error);
    if (!prototype) {
        reportError(error);
        return ExitFailed;
    }
    if (!input.isEmpty()) {
        const QStringList columns = columnsOf(input, &error);
        if (!error.isEmpty()) {
            reportError(error);
            return ExitFailed;
        }
        MainUI::setAvailableColumns(columns);
    }
    MainUI::setUserMode(MainUI::GlobalUserMode(userMode));
    MainUI::setDocumentModified(false);

    std::unique_ptr<ActionItem> action(prototype->createFromXML(node, nullptr));
    const QString title = QStringLiteral("%1 - %2").arg(QLatin1String(action->getTypeName()), file);

    QDialog window;
    window.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&window);
    auto *head = new QHBoxLayout;
    auto *icon = new QLabel(&window);
    if (QPixmap *pixmap = action->getIcon(48))
        icon->setPixmap(*pixmap);
    head->addWidget(icon);
    auto *description = new QLabel(
        QStringLiteral("<b>%1</b><br>%2")
            .arg(QLatin1String(action->getTypeName()), action->getDescription().toHtmlEscaped()),
        &window);
    description->setWordWrap(true);
    head->addWidget(description, 1);
    layout->addLayout(head);

    UpdateClassWidget *settings = action->createPropertiesWidget(&window);
    if (settings) {
        settings->setChangeListener([&] { MainUI::setDocumentModified(true); });
        layout->addWidget(newFormArea(window, settings), 1);
    } else {
        layout->addWidget(new QLabel(QObject::tr("This action has no settings form."), &window), 1);
    }

    auto *buttons = new QDialogButtonBox(
        QDialogButtonBox::Help | QDialogButtonBox::Save | QDialogButtonBox::Cancel, &window);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, &window,
                     [&] { action->showHelp(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &window, [&] {
        if (settings)
            settings->commitPendingEdits();
        QString why;
        if (!save(*action, file, &why)) {
            QMessageBox::critical(&window, title, QObject::tr("Cannot save: %1").arg(why));
            return;
        }
        window.accept();
    });
    pressNoButtonOnReturn(window);
    window.exec();
    return ExitOk;
}

// SPDX-License-Identifier: MIT
#include "widget.h"
#include "widgetclassform.h"

#include "game/install.h"
#include "game/offer.h"
#include "io/trash.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

// The most entries left out that the question names one by one.
constexpr qsizetype leftOutShown = 12;

// The local files and folders that a drag carries, or none.
QStringList droppedPaths(const QMimeData *data)
{
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            return {};
        paths.append(url.toLocalFile());
    }
    return paths;
}

QString sizeText(qint64 bytes)
{
    return QLocale::system().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

// The question before an install or a removal: its button named `action`
// (the accept role, the default) or Cancel (the reject role, Escape). Whether
// `action` was pressed.
bool Widget::asked(const QString &action, const QString &text, const QString &details)
{
    QMessageBox question(QMessageBox::Question, action, text, QMessageBox::NoButton, this);
    question.setInformativeText(details);
    QPushButton *yes = question.addButton(action, QMessageBox::AcceptRole);
    QAbstractButton *cancel = question.addButton(QMessageBox::Cancel);
    question.setDefaultButton(yes);
    question.setEscapeButton(cancel);
    question.exec();
    return question.clickedButton() == yes;
}

void Widget::dragEnterEvent(QDragEnterEvent *event)
{
    if (!droppedPaths(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Widget::dropEvent(QDropEvent *event)
{
    const QStringList paths = droppedPaths(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: the source of the drag waits for it.
    QMetaObject::invokeMethod(
            this, [this, paths] { installOffered(paths); }, Qt::QueuedConnection);
}

void Widget::installOffered(const QStringList &paths)
{
    const QString game = QDir::cleanPath(gameDir.path());
    std::vector<PlannedOffer> offers = planOffers(paths, game);
    QStringList leftOut;
    qsizetype leftOutCount = 0;
    for (const PlannedOffer &offered : offers) {
        const PreparedInstall &prepared = offered.prepared;
        if (!prepared.error.isEmpty()) {
            showError(tr("%1 cannot be read: nothing is installed.").arg(prepared.error));
            return;
        }
        if (prepared.plan.tooLarge) {
            showError(tr("The files are larger than an install may be (4 GiB or 100,000 files): "
                         "nothing is installed."));
            return;
        }
        for (const LeftOutEntry &left : prepared.plan.leftOut) {
            if (++leftOutCount <= leftOutShown)
                leftOut.append(tr("%1 (%2)").arg(offered.reader->entries().at(left.entry).path,
                                                 leftOutText(left)));
        }
    }

    QStringList campaigns;
    QStringList replaced;
    QString firstTitle;
    for (const PlannedOffer &offered : offers) {
        const PreparedInstall &prepared = offered.prepared;
        for (qsizetype c = 0; c < prepared.plan.campaigns.size(); ++c) {
            const PlannedCampaign &campaign = prepared.plan.campaigns.at(c);
            qint64 size = 0;
            bool writes = false;
            for (const InstallTarget &target : prepared.targets) {
                if (target.campaign != c)
                    continue;
                if (target.state == TargetState::GameFile) {
                    if (++leftOutCount <= leftOutShown)
                        leftOut.append(
                                tr("%1 (the game's own file)")
                                        .arg(offered.reader->entries().at(target.entry).path));
                    continue;
                }
                size += target.size;
                writes = writes || target.state != TargetState::Same;
                if (target.state == TargetState::Replaces)
                    replaced.append(QDir(game).relativeFilePath(target.path));
            }
            if (firstTitle.isEmpty())
                firstTitle = campaign.title;
            campaigns.append(tr("%1: into %2, %3%4")
                                     .arg(campaign.title, campaign.where, sizeText(size),
                                          writes ? QString() : tr(", there already")));
        }
    }
    if (leftOutCount > leftOutShown)
        leftOut.append(tr("and %n more", nullptr, int(leftOutCount - leftOutShown)));

    const bool writesAnything
            = std::any_of(offers.cbegin(), offers.cend(), [](const PlannedOffer &offered) {
                  return offered.prepared.writesAnything();
              });
    if (campaigns.isEmpty()) {
        showError(tr("Nothing to install: no campaign that Left 4 Dead can play was found.")
                  + (leftOut.isEmpty() ? QString()
                                       : QStringLiteral("\n\n") + tr("Left out:") + u'\n'
                                     + leftOut.join(u'\n')));
        return;
    }

    if (!writesAnything) {
        QMessageBox::information(this, tr("Install"),
                                 tr("Already installed:") + u'\n' + campaigns.join(u'\n'));
        showInstalled(firstTitle);
        return;
    }

    QStringList details;
    if (!replaced.isEmpty())
        details.append(tr("Replaces, the old files going to the trash:") + u'\n'
                       + replaced.join(u'\n'));
    if (!leftOut.isEmpty())
        details.append(tr("Left out:") + u'\n' + leftOut.join(u'\n'));
    if (!asked(tr("Install"),
               tr("Install into Left 4 Dead?") + QStringLiteral("\n\n") + campaigns.join(u'\n'),
               details.join(QStringLiteral("\n\n"))))
        return;

    // Shown once an install takes longer than half a second.
    QProgressDialog progress(tr("Installing..."), tr("Cancel"), 0, 1000, this);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoReset(false);
    QList<InstallJob> jobs;
    for (const PlannedOffer &offered : offers)
        jobs.append({&offered.prepared, offered.reader.get()});
    const InstallResult result = runInstall(jobs, [&progress](qint64 written, qint64 total) {
        progress.setValue(int(total > 0 ? written * 1000 / total : 1000));
        return !progress.wasCanceled();
    });
    progress.reset();
    if (!result.installed) {
        if (!result.cancelled)
            showError(tr("The install failed, and nothing of it is left: %1").arg(result.error));
        return;
    }

    loadCampaigns();
    showInstalled(firstTitle);
}

void Widget::showInstalled(const QString &title)
{
    for (int mode = 0; mode < ui->CampaignList->topLevelItemCount(); ++mode) {
        QTreeWidgetItem *modeRow = ui->CampaignList->topLevelItem(mode);
        for (int row = 0; row < modeRow->childCount(); ++row) {
            if (modeRow->child(row)->text(0) == title) {
                // Chosen, as a move to it would: the panel shows it, ready
                // for Launch.
                treeInput = TreeInput::Move;
                ui->CampaignList->setCurrentItem(modeRow->child(row));
                treeInput = TreeInput::None;
                ui->CampaignList->scrollToItem(modeRow->child(row));
                return;
            }
        }
    }
}

// Delete on an add-on's row: its pack, every part of it, to the trash, after
// a question. The game's own campaigns and launcher files are not removed so.
void Widget::removeAddonOfRow(const QTreeWidgetItem *row)
{
    const CatalogueMission *campaign = row ? missionOfRow(row) : nullptr;
    if (!campaign || !campaign->addon)
        return;
    const QString pack = campaign->pack;
    QStringList titles;
    for (const CatalogueMission &other : std::as_const(missionCampaigns)) {
        if (other.addon && other.pack == pack && !titles.contains(other.title))
            titles.append(other.title);
    }
    const QStringList files = packFiles(pack);
    QStringList names;
    for (const QString &file : files)
        names.append(QFileInfo(file).fileName());
    if (!asked(tr("Remove"),
               tr("Move the add-on %1 to the trash?").arg(QFileInfo(pack).fileName())
                       + QStringLiteral("\n\n") + titles.join(u'\n'),
               tr("Its files: %1").arg(names.join(QStringLiteral(", ")))))
        return;
    if (!moveAllToUserTrash(files)) {
        showError(tr("%1 could not be moved to the trash: nothing was removed.")
                          .arg(QFileInfo(pack).fileName()));
        return;
    }
    loadCampaigns();
}

// SPDX-License-Identifier: MIT
// Packs a folder with the tests' pack writer, for the demo's packs
// (demo/make-packs.sh):
//   quorvane_packfolder FOLDER PACK             every file below FOLDER into
//                                               the single-file pack PACK
//   quorvane_packfolder --archives FOLDER STEM  into STEM_dir.vpk, the data
//                                               in STEM_000.vpk beside it
#include "missionsupport.h"
#include "vpkpack.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char *argv[])
{
    const QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool archives = !arguments.isEmpty() && arguments.first() == u"--archives";
    if (archives)
        arguments.removeFirst();
    if (arguments.size() != 2) {
        std::fputs("usage: quorvane_packfolder [--archives] FOLDER PACK|STEM\n", stderr);
        return 2;
    }
    const QMap<QString, QByteArray> files = folderFiles(arguments.at(0));
    if (files.isEmpty()) {
        std::fprintf(stderr, "quorvane_packfolder: no files below %s\n",
                     qPrintable(arguments.at(0)));
        return 1;
    }
    const QFileInfo out(arguments.at(1));
    if (archives)
        writeVpkPack(out.path(), out.fileName(), vpkPackBytes(archivedFiles(files)), true);
    else
        writeFileAt(out.filePath(), vpkPack(files));
    return 0;
}

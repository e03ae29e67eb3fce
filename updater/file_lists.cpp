/*
 * Holds the three name tables that drive the updater. Setup copies them in Configure, tries the
 * install names and then the update names as source files, and compares the label list with disc
 * labels. Setup reads each list up to its first empty entry, so a name left empty in the middle
 * would cut off what follows.
 */
#include "updater/file_lists.h"

namespace updater {

// The size is the count plus one for the empty end entry: 17 files without a folder, 45 movies
// m001 to m009 and 28 movies m101 to m107 make 90. A new name needs the count in the header raised
// too, or the table no longer compiles. A slash in a name puts the file in a subfolder of the
// install folder.
const char* const kInstallFileList[kInstallListCount + 1] = {
    "ExecuteProgram", "grd.pac", "vic.pac", "se.pac", "sse.pac", "mus.pac", "srp.pac", "ogg.dll",
    "vorbis.dll", "vorbisfile.dll", "readme.txt", "uninst.exe", "Agrd.pac", "Bgrd.pac", "Cgrd.pac",
    "Dgrd.pac", "Setting.exe", "movie/C01_m001.mpg", "movie/C01_m002.mpg", "movie/C01_m003.mpg",
    "movie/C01_m004.mpg", "movie/C01_m005.mpg", "movie/C01_m006.mpg", "movie/C01_m007.mpg",
    "movie/C01_m008.mpg", "movie/C01_m009.mpg", "movie/C02_m001.mpg", "movie/C02_m002.mpg",
    "movie/C02_m003.mpg", "movie/C02_m004.mpg", "movie/C02_m005.mpg", "movie/C02_m006.mpg",
    "movie/C02_m007.mpg", "movie/C02_m008.mpg", "movie/C02_m009.mpg", "movie/C03_m001.mpg",
    "movie/C03_m002.mpg", "movie/C03_m003.mpg", "movie/C03_m004.mpg", "movie/C03_m005.mpg",
    "movie/C03_m006.mpg", "movie/C03_m007.mpg", "movie/C03_m008.mpg", "movie/C03_m009.mpg",
    "movie/C04_m001.mpg", "movie/C04_m002.mpg", "movie/C04_m003.mpg", "movie/C04_m004.mpg",
    "movie/C04_m005.mpg", "movie/C04_m006.mpg", "movie/C04_m007.mpg", "movie/C04_m008.mpg",
    "movie/C04_m009.mpg", "movie/C05_m001.mpg", "movie/C05_m002.mpg", "movie/C05_m003.mpg",
    "movie/C05_m004.mpg", "movie/C05_m005.mpg", "movie/C05_m006.mpg", "movie/C05_m007.mpg",
    "movie/C05_m008.mpg", "movie/C05_m009.mpg", "movie/C01_m101.mpg", "movie/C01_m102.mpg",
    "movie/C01_m103.mpg", "movie/C01_m104.mpg", "movie/C01_m105.mpg", "movie/C01_m106.mpg",
    "movie/C01_m107.mpg", "movie/C02_m101.mpg", "movie/C02_m102.mpg", "movie/C02_m103.mpg",
    "movie/C02_m104.mpg", "movie/C02_m105.mpg", "movie/C02_m106.mpg", "movie/C02_m107.mpg",
    "movie/C03_m101.mpg", "movie/C03_m102.mpg", "movie/C03_m103.mpg", "movie/C03_m104.mpg",
    "movie/C03_m105.mpg", "movie/C03_m106.mpg", "movie/C03_m107.mpg", "movie/C04_m101.mpg",
    "movie/C04_m102.mpg", "movie/C04_m103.mpg", "movie/C04_m104.mpg", "movie/C04_m105.mpg",
    "movie/C04_m106.mpg", "movie/C04_m107.mpg",
    "",
};

// The patch archives the game's resource locator searches before the base archives.
const char* const kUpdateFileList[kUpdateListCount + 1] = {
    "grd_2.pac", "vic_2.pac", "se_2.pac", "sse_2.pac", "mus_2.pac",
    "srp_2.pac", "srp_3.pac", "srp_4.pac", "srp_5.pac", "srp_6.pac", "",
};

const char* const kLabelList[kLabelListCount + 1] = {kGameFolderName, ""};

}  // namespace updater

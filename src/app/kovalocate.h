// kovalocate.h -- where the game's files are: the campaign it plays, which becomes its working
// folder, and the folder its log goes to.
#pragma once

#include <string>
#include <vector>

// The file whose presence makes a folder a campaign.
constexpr const char* KOVA_CAMPAIGN_MARKER = "def/lvl1.xml";

// The folder of the running executable, "" when the system does not say.
std::string kovaExecutableDir();

// Where the build was configured to install the campaign.
std::string kovaInstalledDataDir();

// The folders a campaign is looked for in, in order: the working folder; beside the
// executable (a data/ folder next to it, or the build tree's data/ one level up); the
// installed data folder, both relative to the executable (../share/kova) and where the
// build was configured to install it.
std::vector<std::string> kovaDataCandidates(const std::string& exeDir, const std::string& installedDataDir);

// Whether folder holds file (matched as the game opens data files, without regard to case).
bool kovaFolderHolds(const std::string& folder, const std::string& file);

// Makes the campaign the working folder: dataDir when given, else the first of candidates
// holding the campaign marker. The campaign must hold startLevel. Returns 0 on success;
// 1 after saying on standard error what is missing and, when searching, every place looked at.
int kovaEnterCampaign(const std::string& dataDir, const std::vector<std::string>& candidates,
                      const std::string& startLevel);

// The folder for the log: "" (the working folder) when that is writable, else
// $XDG_STATE_HOME/kova, or ~/.local/state/kova when XDG_STATE_HOME is unset or relative; ""
// when neither variable gives a place. Pure: the caller passes the environment.
std::string kovaLogFolderFor(bool workingFolderWritable, const char* xdgStateHome, const char* home);

// Chooses the log's folder for this process (creating it, private to the user, when it is
// not the working folder) and hands it to the log.
void kovaSetUpLogFolder();

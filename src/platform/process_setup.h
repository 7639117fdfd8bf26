#pragma once

namespace korvel {

// Settings of the running process made before anything else starts.
// On Linux, an unset TZ makes glibc look at /etc/localtime again for every
// time stamp converted; naming the system zone once lets it read it once
// (Qt takes ":/etc/localtime" as the system zone too).
void prepareProcess();

}  // namespace korvel

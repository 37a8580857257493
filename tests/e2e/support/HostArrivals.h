// Port arrivals recorded as the program records them: by the host dialog's watcher,
// which reads the device root of the modsim running when it starts.
#pragma once
#include "app/QuenmarkDlg.h"

#include <memory>
#include <string>
#include <vector>

class HostArrivals {
public:
  void Start() {
    Stop();
    m_host = std::make_unique<CQuenmarkDlg>(std::vector<std::string>{});
    m_host->WatchPortArrivals();
  }
  void Stop() { m_host.reset(); }

private:
  std::unique_ptr<CQuenmarkDlg> m_host;
};

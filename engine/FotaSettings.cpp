/*
 * Builds a FotaConfig from the settings singleton's module and command-name fields, afresh on each
 * call.
 */
#include "engine/FotaProtocol.h"

#include "settings/ConfigUpdater.h"

FotaConfig CurrentFotaConfig() {
  const CConfigUpdater* s = CConfigUpdater::GetInstance();
  return MakeFotaConfig(s->m_MODULE, s->m_QXUDSET, s->m_QXUD, s->m_QXUDCHECK, s->m_QXDELTA);
}

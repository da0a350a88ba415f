// Chain building that must end in one of the certificate file's roots, then the system's TLS
// server policy (names, usages, dates) on the chain.
#include "launcher/update/win32/web_trust.h"

#include <winhttp.h>  // the SECURITY_FLAG_ values of the TLS policy

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/win32/win32_text.h"

namespace {

std::string read_text(const char* path, bool& ok) {
  std::string text;
  ok = false;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0 && text.size() < (1u << 20)) text.append(buffer, n);
  ok = !std::ferror(f) && text.size() < (1u << 20);
  std::fclose(f);
  return text;
}

// True when store holds a certificate with exactly the encoding of cert.
bool in_store(HCERTSTORE store, PCCERT_CONTEXT cert) {
  for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(store, nullptr); c; c = CertEnumCertificatesInStore(store, c)) {
    if (c->cbCertEncoded == cert->cbCertEncoded &&
        std::memcmp(c->pbCertEncoded, cert->pbCertEncoded, cert->cbCertEncoded) == 0) {
      CertFreeCertificateContext(c);
      return true;
    }
  }
  return false;
}

}  // namespace

HCERTSTORE load_pem_certificates(const char* path, std::string& why) {
  bool ok = false;
  const std::string text = read_text(path, ok);
  if (!ok) {
    why = "cannot read it (or it is larger than 1 MiB)";
    return nullptr;
  }
  HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr);
  if (!store) {
    why = "no certificate store: " + system_error_text(GetLastError());
    return nullptr;
  }
  static constexpr char begin[] = "-----BEGIN CERTIFICATE-----", end[] = "-----END CERTIFICATE-----";
  int count = 0;
  for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
    const std::size_t stop = text.find(end, at);
    if (stop == std::string::npos) break;
    const std::string block = text.substr(at, stop + sizeof end - 1 - at);
    at = stop;
    DWORD size = 0;
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr))
      continue;
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr))
      continue;
    if (CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(), size, CERT_STORE_ADD_USE_EXISTING,
                                         nullptr))
      ++count;
  }
  if (count == 0) {
    CertCloseStore(store, 0);
    why = "no certificate in it";
    return nullptr;
  }
  return store;
}

bool verify_server_certificate(PCCERT_CONTEXT server, HCERTSTORE roots, const std::wstring& host, std::string& why) {
  // An engine with an exclusive root store would do this in one step, but Wine refuses that
  // configuration: the chain is built with the file's roots and the server's intermediates at
  // hand, and its top must then be one of the file's roots.
  HCERTSTORE extra = CertOpenStore(CERT_STORE_PROV_COLLECTION, 0, 0, 0, nullptr);
  if (!extra || !CertAddStoreToCollection(extra, roots, 0, 0) ||
      (server->hCertStore && !CertAddStoreToCollection(extra, server->hCertStore, 0, 0))) {
    why = "no certificate store: " + system_error_text(GetLastError());
    if (extra) CertCloseStore(extra, 0);
    return false;
  }
  CERT_CHAIN_PARA chain_para{};
  chain_para.cbSize = sizeof chain_para;
  LPSTR server_usage[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  chain_para.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  chain_para.RequestedUsage.Usage.cUsageIdentifier = 1;
  chain_para.RequestedUsage.Usage.rgpszUsageIdentifier = server_usage;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  const bool built = CertGetCertificateChain(nullptr, server, nullptr, extra, &chain_para, 0, nullptr, &chain) != FALSE;
  CertCloseStore(extra, 0);
  if (!built || !chain || chain->cChain == 0 || chain->rgpChain[0]->cElement == 0) {
    why = "no certificate chain: " + system_error_text(GetLastError());
    if (chain) CertFreeCertificateChain(chain);
    return false;
  }
  bool trusted = false;
  const CERT_SIMPLE_CHAIN& simple = *chain->rgpChain[0];
  // The root is untrusted for the system unless it is in its store as well; any other fault
  // (dates, signatures, usage, a chain that ends early) refuses the server.
  const DWORD faults = chain->TrustStatus.dwErrorStatus & ~static_cast<DWORD>(CERT_TRUST_IS_UNTRUSTED_ROOT);
  if (faults != CERT_TRUST_NO_ERROR) {
    char text[64];
    std::snprintf(text, sizeof text, "the certificate chain is faulty (status 0x%lx)",
                  static_cast<unsigned long>(faults));
    why = text;
  } else if (!in_store(roots, simple.rgpElement[simple.cElement - 1]->pCertContext)) {
    why = "the certificate is not signed by the certificate file's roots";
  } else {
    // Names, usages and dates under the system's TLS server policy; the unknown root is ours.
    SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
    ssl.cbSize = sizeof ssl;
    ssl.dwAuthType = AUTHTYPE_SERVER;
    ssl.fdwChecks = SECURITY_FLAG_IGNORE_UNKNOWN_CA;
    ssl.pwszServerName = const_cast<wchar_t*>(host.c_str());
    CERT_CHAIN_POLICY_PARA policy_para{};
    policy_para.cbSize = sizeof policy_para;
    policy_para.dwFlags = CERT_CHAIN_POLICY_ALLOW_UNKNOWN_CA_FLAG;
    policy_para.pvExtraPolicyPara = &ssl;
    CERT_CHAIN_POLICY_STATUS status{};
    status.cbSize = sizeof status;
    if (!CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy_para, &status))
      why = "the policy check failed: " + system_error_text(GetLastError());
    else if (status.dwError != 0)
      why = "the certificate is refused: " + system_error_text(static_cast<unsigned long>(status.dwError));
    else trusted = true;
  }
  CertFreeCertificateChain(chain);
  return trusted;
}

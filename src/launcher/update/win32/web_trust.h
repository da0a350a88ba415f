// Server certificates checked against a certificate file of our own on Windows (tests and private
// mirrors): the file's certificates are the only roots the chain may end in.
#pragma once

#include <windows.h>
// windows.h first: wincrypt.h uses its types.
#include <wincrypt.h>

#include <string>

// A memory store holding every "CERTIFICATE" block of the PEM file at path; nullptr (why set)
// when the file cannot be read or holds none. Closed with CertCloseStore.
HCERTSTORE load_pem_certificates(const char* path, std::string& why);

// True when the server's certificate (with the intermediates the server sent in its store)
// chains up to one of roots, every certificate of the chain is valid now, and it names host.
// False with why set otherwise.
bool verify_server_certificate(PCCERT_CONTEXT server, HCERTSTORE roots, const std::wstring& host, std::string& why);

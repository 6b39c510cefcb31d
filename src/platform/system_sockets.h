// The system's socket headers, for the platform files that share code over
// both socket layers (inet_pton, getaddrinfo and their types have one form on
// both).
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

# The notification service's address is compiled in. Only https, or plain http to this machine (for trying
# the client against a local stand-in), may reach the network library; anything else stops the configure.
set(hush_service_url "${HUSH_NOTIFICATION_SERVICE_URL}")
if(NOT hush_service_url STREQUAL "")
    set(hush_loopback_host "(localhost|127\\.[0-9]+\\.[0-9]+\\.[0-9]+|\\[::1\\])")
    if(hush_service_url MATCHES "[ \t\"\\\\@]")
        message(FATAL_ERROR "HUSH_NOTIFICATION_SERVICE_URL must not contain spaces, quotes, backslashes or '@': "
                            "${hush_service_url}")
    elseif(NOT hush_service_url MATCHES "^[Hh][Tt][Tt][Pp][Ss]://[^/:?#]+"
           AND NOT hush_service_url MATCHES "^[Hh][Tt][Tt][Pp]://${hush_loopback_host}(:[0-9]+)?([/?#]|$)")
        message(FATAL_ERROR "HUSH_NOTIFICATION_SERVICE_URL must be an https address, or http to a loopback host "
                            "(127.x.x.x, localhost, [::1]): ${hush_service_url}")
    endif()
endif()

// The program's side of its own pages. The program runs this script only in
// its own pages, in a script world of its own that the pages' scripts cannot
// reach; from here the pages ask the program for things by posting named
// messages, and the program answers through resolvePromise.
(function () {
    'use strict';
    const handlers = window.webkit && window.webkit.messageHandlers;
    if (!handlers || window.qvBridge)
        return;
    const pending = new Map();
    let nextPromise = 1;

    // Posts the message and settles with the program's answer.
    function call(name, params) {
        return new Promise(function (resolve) {
            const promiseID = String(nextPromise++);
            pending.set(promiseID, resolve);
            handlers[name].postMessage({ promiseID: promiseID, params: params || [] });
        });
    }

    window.resolvePromise = function (promiseID, result) {
        const resolve = pending.get(String(promiseID));
        if (!resolve)
            return;
        pending.delete(String(promiseID));
        resolve(result);
    };

    // One row of the table of recent scans, with its "Map again" button.
    window.addRowToRecentURLsTable = function (address, scanTypeRow, numberOfScanTypes, buttonTitle) {
        const table = document.getElementById('recentURLsTable');
        if (!table)
            return;
        const row = table.insertRow(-1);
        const link = row.insertCell(-1);
        link.textContent = address;
        const action = row.insertCell(-1);
        const button = document.createElement('button');
        button.type = 'button';
        button.textContent = buttonTitle;
        button.addEventListener('click', function () {
            call('rerunRecentScanWithURLandWithScanType',
                 [address, Math.min(Math.max(scanTypeRow, 0), Math.max(numberOfScanTypes - 1, 0))]);
        });
        action.appendChild(button);
    };

    window.qvBridge = { call: call };

    // Elements that name a message: a click posts it with its parameters.
    document.querySelectorAll('[data-bridge-message]').forEach(function (element) {
        element.addEventListener('click', function (event) {
            event.preventDefault();
            let params = [];
            try {
                params = JSON.parse(element.getAttribute('data-bridge-params') || '[]');
            } catch (error) {
                params = [];
            }
            call(element.getAttribute('data-bridge-message'), params);
        });
    });

    const copyright = document.getElementById('copyright');
    if (copyright)
        call('getCopyrightString').then(function (text) { copyright.textContent = text; });

    // The program names the part of the welcome page that steps aside.
    if (document.getElementById('recenturlsiframe') && document.getElementById('quickstartiframe')) {
        call('displayRecentURLsOrQuickStart').then(function (hidden) {
            const part = document.getElementById(hidden);
            if (part)
                part.hidden = true;
        });
    }
})();

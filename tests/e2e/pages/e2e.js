// Shared by the end-to-end pages: a report is one console line the test reads from sx's log.
function report(name, value) {
  console.log('E2E ' + name + ' ' + JSON.stringify(value === undefined ? {} : value));
}
function pageUrl(name) {
  return location.href.replace(/[^/]*$/, '') + name;
}

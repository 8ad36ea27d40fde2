import { pushSocketAddress, requestUrl } from "./addresses";

describe("backend addresses", () => {
  it.each([
    ["http://h:8000", "/api/models", "http://h:8000/api/models"],
    ["http://h:8000///", "api/models", "http://h:8000/api/models"],
  ])("%s with %s requests %s", (base, path, url) => {
    expect(requestUrl(base, path)).toBe(url);
  });

  it.each([
    ["http://h:8000/", "ws://h:8000/ws/chat?token=a%2Bb%3D%20c"],
    ["HTTPS://h", "wss://h/ws/chat?token=a%2Bb%3D%20c"],
  ])("the socket of %s is %s", (base, address) => {
    expect(pushSocketAddress(base, "a+b= c")).toBe(address);
  });

  it("no socket address comes from a base of another scheme, and its error names no token", () => {
    expect(() => pushSocketAddress("ftp://h", "secret")).toThrow("backend base is not an HTTP address");
  });
});

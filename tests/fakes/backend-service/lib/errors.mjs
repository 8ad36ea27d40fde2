// The error answers of the backend: an HTTP status and the body {message, code}.

export class ServiceError extends Error {
  constructor(status, code, message) {
    super(message);
    this.status = status;
    this.code = code;
  }
  get body() {
    return { message: this.message, code: this.code };
  }
}

const make = (status, code, message) => () => new ServiceError(status, code, message);

export const unauthorized = make(401, 40100, "请先登录");
export const tokenInvalid = make(401, 40101, "登录已失效，请重新登录");
export const userDeleted = make(401, 40102, "账号已注销");
export const insufficientBalance = make(402, 40201, "电量不足");
export const accessDenied = make(403, 40300, "无权访问");
export const notFound = (what = "接口不存在") => new ServiceError(404, 40400, what);
export const badRequest = (message) => new ServiceError(400, 40000, message);
export const serverError = (status, message) => new ServiceError(status, 50000, message);

/** The error a test names by its code, for a token it expires or a request it fails. */
export function errorOfCode(code) {
  const known = { 40100: unauthorized, 40101: tokenInvalid, 40102: userDeleted, 40201: insufficientBalance, 40300: accessDenied };
  return known[code]?.() ?? null;
}
